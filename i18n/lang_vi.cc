// Vietnamese texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Lists the Vietnamese texts of the installer by message id and publishes them as
// kVietnameseTexts. A translation may change the punctuation around placeholders as long as their
// numbers keep their meaning: IDS_PROGRESS_COUNT is "Tệp {1}/{2}", so file 3 of 12 reads "Tệp
// 3/12". IDS_TITLE_INSTALLER and IDR_MAINFRAME differ here, the second saying that installation is
// under way, so one cannot stand in for the other. Many letters carry diacritics and take more
// than one byte in UTF-8, so a text's byte length is greater than the number of characters a user
// sees.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Quay lại"},
    {"IDS_WIZARD_NEXT", "Tiếp >"},
    {"IDS_WIZARD_FINISH", "Hoàn tất"},
    {"IDS_WIZARD_CANCEL", "Hủy"},
    {"IDS_ACCEPT_CANCEL", "Bạn có thực sự muốn hủy cài đặt không?"},
    {"IDS_TITLE_INSTALLER", "Cài đặt cấu hình"},
    {"IDS_PREPARECOPY", "Đang chuẩn bị sao chép..."},
    {"IDS_INSTALL_ERROR", "Lỗi cài đặt"},
    {"IDS_ERROR_NOSOURCE", "Không tìm thấy tệp bộ cài qrn5.pkz."},
    {"IDS_ERROR_NOTARGET", "Không hỗ trợ cài đặt mẫu vào thư mục hiện tại."},
    {"IDS_ERROR_NOSPACE", "Không đủ dung lượng trống trong thư mục Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Thư mục:"},
    {"IDS_CHOOSEDIR_TITLE", "Chọn thư mục"},
    {"IDR_MAINFRAME", "Đang cài đặt cấu hình"},
    {"IDS_SETUP_EMPTYTARGET", "Hãy chỉ định đường dẫn đúng tới thư mục mẫu."},
    {"IDS_INSTALL_FINISH", "Sao chép hoàn tất."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Tệp bộ cài qrn5.pkz bị hỏng hoặc không dành cho chương trình cài đặt "
     "này."},
    {"IDS_DEFPRODUCT", "<Sản phẩm>"},
    {"IDS_DEFPROVIDER", "<Nhà cung cấp>"},
    {"IDS_SUCCESS_FINISH", "Đã cài đặt cấu hình thành công."},
    {"IDS_SUCCESS_OPENDESCR", "Mở phần mô tả của gói phân phối"},
    {"IDS_PROGRESS_START", "Đang sao chép tệp..."},
    {"IDS_ERROR_FINISH",
     "Đã xảy ra lỗi trong quá trình cài đặt. Đã hủy cài đặt. Thư mục mẫu không "
     "bị thay đổi."},
    {"IDS_CANCEL_FINISH", "Đã hủy cài đặt. Thư mục mẫu không bị thay đổi."},
    {"IDS_BROWSE_SELDIR", "Thư mục đã chọn:"},
    {"IDS_BROWSE_OK", "Chọn"},
    {"IDS_BROWSE_CANCEL", "Hủy"},
    {"IDS_WELCOME_TITLE",
     "Chào mừng bạn đến với chương trình cài đặt sản phẩm"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Thư mục cài đặt chứa các tệp có thể bị thay đổi trong quá trình cài đặt. "
     "Bạn có muốn tiếp tục không?"},
    {"IDS_DESTINATION_PROMPT",
     "Hãy chỉ định đường dẫn tới thư mục mẫu. Chương trình cài đặt sẽ cài đặt "
     "các mẫu và tệp cấu hình vào thư mục đã chỉ định."},
    {"IDS_TEMPLATE_CATALOG", "Thư mục mẫu:"},
    {"IDS_MSGBOX_YES", "Có"},
    {"IDS_MSGBOX_NO", "Không"},
    {"IDS_MSGBOX_OK", "Đồng ý"},
    {"IDS_ERROR_REASON_NOSPACE", "Không đủ dung lượng trống trên đĩa. Hãy giải phóng bớt dung lượng hoặc chọn một thư mục trên đĩa khác rồi thử lại."},
    {"IDS_ERROR_REASON_ACCESS", "Bạn không có quyền ghi vào đó. Hãy chọn một thư mục của chính bạn hoặc xin chủ sở hữu cấp quyền ghi rồi thử lại."},
    {"IDS_ERROR_REASON_READONLY", "Hệ thống tệp chỉ cho phép đọc. Hãy chọn một thư mục trên đĩa có thể ghi rồi thử lại."},
    {"IDS_ERROR_REASON_DAMAGED", "Dữ liệu của gói phân phối bị hỏng."},
    {"IDS_ERROR_REASON_BADNAME", "Tên tệp không được phép."},
    {"IDS_ERROR_REASON_OTHER", "Không thể ghi tệp."},
    {"IDS_TARGET_NOTDIR", "Đường dẫn này không phải là thư mục."},
    {"IDS_TARGET_NOTWRITABLE", "Bạn không có quyền tạo tệp trong thư mục này."},
    {"IDS_TARGET_READONLY", "Thư mục này nằm trên hệ thống tệp chỉ đọc."},
    {"IDS_TARGET_NOSPACE", "Ổ đĩa này không đủ dung lượng trống cho các mẫu."},
    {"IDS_TARGET_OTHERUSER", "Thư mục này thuộc về người dùng khác. Hãy chạy cài đặt với tư cách người dùng đó."},
    {"IDS_TARGET_UNUSABLE", "Không thể dùng thư mục này."},
    {"IDS_ERROR_NOTOOLKIT",
     "Trình cài đặt này cần GTK+ 2 để hiển thị cửa sổ, "
     "nhưng GTK+ 2 chưa được cài đặt. Hãy cài đặt gói cung "
     "cấp nó: libgtk2.0-0 trên Debian và Ubuntu, gtk2 trên Fedora "
     "và openSUSE. Cài đặt im lặng (-S) không cần cửa sổ."},
    {"IDS_ERROR_NOX11",
     "Cửa sổ của trình cài đặt này cần màn hình X11, "
     "nhưng không có màn hình nào. Trên màn hình nền "
     "Wayland, XWayland cung cấp nó: hãy cài đặt XWayland "
     "hoặc bật nó trong phần cài đặt của màn hình "
     "nền. Cài đặt im lặng (-S) không cần cửa sổ."},
    {"IDS_PROGRESS_WAITING", "Đang chờ một lượt cài đặt khác vào thư mục này kết thúc..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Có một thư mục trùng tên với một tệp cần cài đặt. Hãy đổi tên hoặc di chuyển thư mục đó rồi thử lại."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Có một tệp trùng tên với một thư mục cần cài đặt. Hãy đổi tên hoặc di chuyển tệp đó rồi thử lại."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Một tên quá dài đối với hệ thống tệp này. Hãy chọn một thư mục có đường dẫn ngắn hơn hoặc trên đĩa khác rồi thử lại."},
    {"IDS_ERROR_REASON_IOERROR",
     "Đĩa đã báo lỗi. Hãy kiểm tra đĩa hoặc chọn một thư mục trên đĩa khác rồi thử lại."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Một liên kết tượng trưng ở đó thuộc về người dùng khác nên không được theo. Hãy nhờ người dùng đó xóa nó hoặc chọn thư mục khác rồi thử lại."},
    {"IDS_WIZARD_CLOSE",
     "Đóng"},
    {"IDS_PROGRESS_COUNT",
     "Tệp {1}/{2}"},
    {"IDS_SUMMARY_READY",
     "Đã sẵn sàng cài đặt. Chưa có gì bị thay đổi."},
    {"IDS_SUMMARY_WRITE",
     "Số tệp sẽ ghi: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Trong đó thay thế bản cũ: {1} (các bản cũ được giữ lại cho đến khi cài đặt xong)"},
    {"IDS_COUNT_KEPT",
     "Số tệp được giữ nguyên vì bản đã cài mới hơn: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Số tệp đã cập nhật sẵn: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Dung lượng cần: {1}, còn trống: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Số tệp đã ghi: {1}"},
    {"IDS_RESULT_REPLACED",
     "Số bản cũ đã thay thế: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Mở thư mục"},
    {"IDS_CONFIG_NOTRECORDED",
     "Các mẫu đã được cài đặt, nhưng không thể cập nhật cấu hình của trình khởi chạy: trình khởi chạy có thể không tìm thấy chúng."},
};

}  // namespace

// Exposes the Vietnamese array together with the number of its rows, 72 at present, worked out by
// std::size from the array itself. Both the array and this object are const, so the texts cannot
// be edited through them at run time; filling in {1} has to produce a separate string. The
// messages for a missing toolkit and a missing X11 display name the packages libgtk2.0-0 and gtk2
// and the silent switch -S directly in the text. If the toolkit or the switch changes,
// IDS_ERROR_NOTOOLKIT and IDS_ERROR_NOX11 need new wording in each language, since no placeholder
// carries those names.
const LanguageTexts kVietnameseTexts = {kEntries, std::size(kEntries)};
