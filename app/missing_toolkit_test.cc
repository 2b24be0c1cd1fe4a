/*
 * Checks the messages for a missing window without starting any program. A recording runner stands
 * in for the real one and pretends that chosen tools exist, while a temporary file takes the place
 * of standard error. Tests set the installed tools, call a report, then compare the file's content
 * and the recorded commands. The recorder's state and the catalog language are global, so the
 * fixture resets them around each test.
 */
#include "app/missing_toolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "i18n/message_catalog.h"

namespace {

using Command = std::vector<std::string>;

// Converts to std::string so that the expected words can be written as plain literals and compared
// as whole vectors.
std::vector<Command> Plain(
    const std::vector<std::vector<NarrowString>>& commands) {
  std::vector<Command> plain;
  for (const std::vector<NarrowString>& command : commands) {
    Command words;
    for (const NarrowString& word : command) words.emplace_back(word.CStr());
    plain.push_back(words);
  }
  return plain;
}

// What the runner was asked to start, and which programs "exist".
std::vector<Command> started;
std::vector<std::string> installedTools;

// A ProgramRunner is a bare function pointer and can carry no state, hence the globals above. The
// command is recorded before the lookup, so failed attempts count in `started` too. As the runner
// type requires, -1 means that the program could not be started.
int RecordingRunner(const std::vector<NarrowString>& argv) {
  Command words;
  for (const NarrowString& word : argv) words.emplace_back(word.CStr());
  started.push_back(words);
  for (const std::string& tool : installedTools) {
    if (words[0] == tool) return 0;
  }
  return -1;
}

class MissingToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive a test, so leftovers from the one before would spoil the counts.
    started.clear();
    installedTools.clear();
    messages = std::tmpfile();
    ASSERT_NE(nullptr, messages);
  }
  void TearDown() override {
    std::fclose(messages);
    // The language is shared by the whole process; the tests that expect English text rely on the
    // default being put back.
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  }

  // Returns everything written so far. The rewind is needed both to read from the start and
  // because C requires repositioning between writing to a stream and reading from it.
  std::string Written() {
    std::string text;
    std::rewind(messages);
    char buffer[1024];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, messages)) > 0) {
      text.append(buffer, got);
    }
    return text;
  }

  std::FILE* messages = nullptr;
};

// Markup characters and a leading dash reach the tools as plain words:
// every text is one argument, zenity is told not to read markup, xmessage
// ends its options before the text.
TEST_F(MissingToolkitTest, EachToolGetsTheTextAsOneArgumentWithoutMarkup) {
  const std::vector<Command> expected = {
      {"zenity", "--error", "--no-markup", "--title=T <b>", "--text=-x & <i>"},
      {"kdialog", "--title", "T <b>", "--error", "-x & <i>"},
      {"xmessage", "-center", "-buttons", "OK:0", "-default", "OK", "--",
       "-x & <i>"},
  };
  EXPECT_EQ(expected, Plain(MessageToolCommands(NarrowString("T <b>"),
                                                NarrowString("-x & <i>"))));
}

TEST_F(MissingToolkitTest, SaysWhatIsMissingAndShowsItWithTheFirstToolFound) {
  // With zenity absent, its attempt returns -1, kdialog's returns 0, and xmessage is never reached
  // although it is installed: two commands in all.
  installedTools = {"kdialog", "xmessage"};
  ReportMissingToolkit(
      NarrowString("libgtk-x11-2.0.so.0: cannot open shared object file"),
      messages, RecordingRunner);
  EXPECT_EQ(
      "This installer needs GTK+ 2 to show its window, and GTK+ 2 is not "
      "installed. Install the package that provides it: libgtk2.0-0 on "
      "Debian and Ubuntu, gtk2 on Fedora and openSUSE. A silent installation "
      "(-S) needs no window.\n"
      "libgtk-x11-2.0.so.0: cannot open shared object file\n",
      Written());
  ASSERT_EQ(2u, started.size());
  EXPECT_EQ("zenity", started[0][0]);
  EXPECT_EQ("kdialog", started[1][0]);
  // For kdialog the text is the last argument, so back() picks it out.
  EXPECT_EQ(MessageCatalog::GetNarrowText(IDS_ERROR_NOTOOLKIT).CStr(),
            started[1].back());
}

TEST_F(MissingToolkitTest, SpeaksTheChosenLanguageAndStillWritesWithoutTools) {
  MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(NarrowString("de")));
  // The empty reason must add no line, so the file holds the translated text and one newline. With
  // no tool installed, all three are tried in order.
  ReportMissingToolkit(NarrowString(""), messages, RecordingRunner);
  const std::string german =
      MessageCatalog::GetNarrowText(IDS_ERROR_NOTOOLKIT).CStr();
  // A position of 0 means that the text begins with these words.
  EXPECT_EQ(0u, german.find("Dieses Installationsprogramm benötigt GTK+ 2"));
  EXPECT_NE(std::string::npos, german.find("libgtk2.0-0"));
  EXPECT_EQ(german + "\n", Written());
  ASSERT_EQ(3u, started.size());
  EXPECT_EQ("xmessage", started[2][0]);
  // Index 3 of the zenity command is its title argument, after the program's name and two options.
  EXPECT_EQ("--title=" + std::string(MessageCatalog::GetNarrowText(
                             IDR_MAINFRAME).CStr()),
            started[0][3]);
}

// Only a session that names Wayland and no X display is told about
// XWayland; an X display, even beside Wayland, is tried as before.
TEST(WaylandWithoutX11Test, NeedsNoDisplayAndASignOfWayland) {
  // Null and "" must behave alike for both display variables. The session type has to equal
  // "wayland" exactly, as the "Wayland-ish" row shows.
  struct Case {
    const char* display;
    const char* waylandDisplay;
    const char* sessionType;
    bool expected;
  } cases[] = {
      {nullptr, "wayland-0", nullptr, true},
      {"", "wayland-0", "x11", true},
      {nullptr, nullptr, "wayland", true},
      {nullptr, "", "wayland", true},
      {":0", "wayland-0", "wayland", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      {nullptr, nullptr, "x11", false},
      {nullptr, nullptr, "tty", false},
      {nullptr, "", "Wayland-ish", false},
  };
  for (const Case& c : cases) {
    // The inputs are added to the failure message to identify the row; null is replaced because
    // streaming a null char pointer is not allowed.
    EXPECT_EQ(c.expected,
              WaylandWithoutX11(c.display, c.waylandDisplay, c.sessionType))
        << (c.display ? c.display : "(null)") << " | "
        << (c.waylandDisplay ? c.waylandDisplay : "(null)") << " | "
        << (c.sessionType ? c.sessionType : "(null)");
  }
}

TEST_F(MissingToolkitTest, WithoutX11NamesXWaylandAndTheSilentRunInTheLanguage) {
  ReportNoX11(NarrowString("cannot open display: "), messages,
              RecordingRunner);
  // The reason has nothing after its colon here, yet it is not an empty string, so its line is
  // still written, trailing space included.
  EXPECT_EQ(
      "This installer's window needs an X11 display, and there is none. On a "
      "Wayland desktop, XWayland provides it: install XWayland or turn it on "
      "in the desktop's settings. A silent installation (-S) needs no "
      "window.\n"
      "cannot open display: \n",
      Written());
  ASSERT_EQ(3u, started.size());
  // Index 4 of the zenity command is the text argument.
  EXPECT_EQ("--text=" + std::string(MessageCatalog::GetNarrowText(
                            IDS_ERROR_NOX11).CStr()),
            started[0][4]);

  // Translations are not compared word for word; each must keep the terms a user has to recognise
  // or type, whatever the language.
  for (const char* code : {"de", "ru", "zh"}) {
    MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(NarrowString(code)));
    const std::string text = MessageCatalog::GetNarrowText(IDS_ERROR_NOX11).CStr();
    EXPECT_NE(std::string::npos, text.find("XWayland")) << code;
    EXPECT_NE(std::string::npos, text.find("-S")) << code;
    EXPECT_NE(std::string::npos, text.find("X11")) << code;
    // The right side is a std::string, so this compares contents, not pointers. It catches a
    // language in which both messages carry the same text.
    EXPECT_NE(MessageCatalog::GetNarrowText(IDS_ERROR_NOTOOLKIT).CStr(), text);
  }
}

}  // namespace
