// Chinese texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows may stand in whatever order suits the reader, because BuildCatalog copies them into a map
// sorted by key. A repeated key would lose its later row silently, since emplace keeps the first,
// and a key absent here shows as empty text, with no fallback to English. When rewording, keep the
// file name qrn5.pkz, the word Temp, the & of the folder label and the outer < and >, which
// message_catalog_test.cc looks for.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "<退回"},
    {"IDS_WIZARD_NEXT", "继续>"},
    {"IDS_WIZARD_FINISH", "完成"},
    {"IDS_WIZARD_CANCEL", "取消"},
    {"IDS_ACCEPT_CANCEL", "确实要取消安装吗？"},
    {"IDS_TITLE_INSTALLER", "正在安装配置"},
    {"IDS_PREPARECOPY", "正在准备复制……"},
    {"IDS_INSTALL_ERROR", "安装错误"},
    {"IDS_ERROR_NOSOURCE", "未找到分发包文件 qrn5.pkz。"},
    {"IDS_ERROR_NOTARGET", "不支持将模板安装到当前目录。"},
    {"IDS_ERROR_NOSPACE", "Temp 目录中的可用空间不足。"},
    {"IDS_CHOOSEDIR_FOLDER", "文件夹(&F)："},
    {"IDS_CHOOSEDIR_TITLE", "选择目录"},
    {"IDR_MAINFRAME", "正在安装配置"},
    {"IDS_SETUP_EMPTYTARGET", "请指定模板目录的正确路径。"},
    {"IDS_INSTALL_FINISH", "复制完成。"},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "分发包文件 qrn5.pkz 已损坏，或不适用于此安装程序。"},
    {"IDS_DEFPRODUCT", "<产品>"},
    {"IDS_DEFPROVIDER", "<供应商>"},
    {"IDS_SUCCESS_FINISH", "配置安装."},
    {"IDS_SUCCESS_OPENDESCR", "打开分发包说明"},
    {"IDS_PROGRESS_START", "正在复制文件……"},
    {"IDS_ERROR_FINISH", "安装过程中发生错误。安装已取消。模板目录未被更改。"},
    {"IDS_CANCEL_FINISH", "安装已取消。模板目录未被更改。"},
    {"IDS_BROWSE_SELDIR", "所选目录："},
    {"IDS_BROWSE_OK", "选择"},
    {"IDS_BROWSE_CANCEL", "取消"},
    {"IDS_WELCOME_TITLE", "欢迎使用产品安装程序"},
    {"IDS_SETUP_EXISTEDTARGET",
     "安装目录中包含在安装过程中可能被更改的文件。是否继续？"},
    {"IDS_DESTINATION_PROMPT",
     "请指定模板目录的路径。安装程序会将模板和配置文件安装到指定的目录中。"},
    {"IDS_TEMPLATE_CATALOG", "模板目录："},
    {"IDS_MSGBOX_YES", "是"},
    {"IDS_MSGBOX_NO", "否"},
    {"IDS_MSGBOX_OK", "确定"},
    {"IDS_ERROR_REASON_NOSPACE", "磁盘空间不足。"},
    {"IDS_ERROR_REASON_ACCESS", "拒绝访问。"},
    {"IDS_ERROR_REASON_READONLY", "文件系统为只读。"},
    {"IDS_ERROR_REASON_DAMAGED", "分发包数据已损坏。"},
    {"IDS_ERROR_REASON_BADNAME", "不允许使用此文件名。"},
    {"IDS_ERROR_REASON_OTHER", "无法写入文件。"},
    {"IDS_TARGET_NOTDIR", "此路径不是文件夹。"},
    {"IDS_TARGET_NOTWRITABLE", "您无权在此文件夹中创建文件。"},
    {"IDS_TARGET_READONLY", "此文件夹位于只读文件系统上。"},
    {"IDS_TARGET_NOSPACE", "此磁盘上没有足够的可用空间存放模板。"},
    {"IDS_TARGET_OTHERUSER", "此文件夹属于其他用户。请以该用户身份运行安装程序。"},
    {"IDS_TARGET_UNUSABLE", "无法使用此文件夹。"},
    {"IDS_ERROR_NOTOOLKIT",
     "本安装程序需要 GTK+ 2 "
     "才能显示窗口，但系统中未安装 GTK+ "
     "2。请安装提供它的软件包：Debian 和 Ubuntu 上为 "
     "libgtk2.0-0，Fedora 和 openSUSE 上为 "
     "gtk2。静默安装（-S）不需要窗口。"},
    {"IDS_PROGRESS_WAITING", "正在等待此文件夹中的另一项安装完成……"},
};

}  // namespace

// The count follows the array, so a new row needs no other change here. The extern declaration in
// language_tables.h gives this constant external linkage; without that include it would be local
// to this file and kLanguages could not refer to it.
const LanguageTexts kChineseTexts = {kEntries, std::size(kEntries)};
