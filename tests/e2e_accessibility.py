"""What a screen reader finds in the real installer, read through AT-SPI.

Run by e2e_accessibility.sh with Debian's /usr/bin/python3 (pyatspi), on the X
server that script started. Starts a private session bus, lets the toolkit's
accessibility bridge start the accessibility bus from it, runs the installer
and walks the wizard with the accessibility actions alone: welcome page, a
question box, directory page (with a blank directory refused first), the
summary of the plan, success page, Finish. On each page it prints the role
and name of every control shown and checks that every control a user acts
on has a name without the arrows of Back and Next, that the directory entry
is labelled by its caption, that the side picture is passed over, that the
progress bar has a name and announces its value, and that the toolkit
reported no warning.

What a reader speaks is checked from the events, as a reader gets them: the
wizard presents itself as a dialog; the welcome text, the summary and the
success text describe the control that gets the focus when their page
appears (Next, Next, Finish), through a described-by relation to the page's
label, and are never copied into a button's description, so each is spoken
once and shown once; the directory entry's description is the prompt, or
the reason a directory is refused; Cancel has the focus while copying, and
on the last page it describes nothing of the progress page. Finish's name
changes with its label.

Every process the bus starts is a descendant of this one: the script makes
itself a child subreaper, so the detached bus daemons become its children
when their parents leave, and it ends each of them by its pid.

Environment: SETUP (the installer), KIT_DIR (holds qrn5.pkz), T (scratch
directory), E2E_WAIT (seconds for one wait).
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
WAIT = float(os.environ.get("E2E_WAIT", "20"))
TITLE = "Installing configuration"
# Roles of the controls a user acts on.
ACTED_ON = {"push button", "check box", "toggle button", "text",
            "password text", "combo box", "spin button", "radio button"}

failures = []


def log(message):
    print(message, flush=True)


def fail(message):
    failures.append(message)
    log("FAIL: " + message)


def expect(condition, message):
    if not condition:
        fail(message)
    return condition


def children_of_this_process():
    me = os.getpid()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the command: state, then the parent's pid.
        if int(fields[1]) == me:
            pids.append(int(entry))
    return pids


def reap():
    """Ends every child (and orphaned descendant) by its pid and waits."""
    deadline = time.monotonic() + 10
    sent_kill = False
    while True:
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                pid = 0
            if pid == 0:
                break
        pids = children_of_this_process()
        if not pids:
            return
        late = time.monotonic() > deadline
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL if late else signal.SIGTERM)
            except ProcessLookupError:
                pass
        if late:
            if sent_kill:
                return
            sent_kill = True
        time.sleep(0.05)


def poll(what, probe):
    # Events from the accessibility bus are delivered while the default main
    # context runs.
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + WAIT
    while True:
        while context.iteration(False):
            pass
        try:
            result = probe()
        except Exception:  # the tree changes while it is read
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(0.05)


def start_session_bus(scratch):
    reader, writer = os.pipe()
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile",
         "--address=unix:tmpdir=" + scratch, "--print-address=%d" % writer],
        pass_fds=[writer], stdin=subprocess.DEVNULL)
    os.close(writer)
    with os.fdopen(reader) as lines:
        address = lines.readline().strip()
    if not address:
        raise RuntimeError("the session bus gave no address")
    return bus, address


def main():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
    try:
        check(os.environ["T"])
    finally:
        reap()


def check(scratch):
    bus, address = start_session_bus(scratch)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("NO_AT_BRIDGE", None)
    os.environ["GNOME_ACCESSIBILITY"] = "1"
    environment = dict(os.environ, GTK_MODULES="gail:atk-bridge")
    # Imported once the session bus is set: the library finds the
    # accessibility bus through it. The listener is registered before the
    # installer starts, so that its bridge knows of it from the beginning.
    import pyatspi
    values = []
    spoken = []

    def on_value(event):
        if event.source is not None and \
                event.source.getRoleName() == "progress bar":
            values.append(event.source.queryValue().currentValue)

    def on_focus(event):
        # A reader speaks the focused control's name, role and description,
        # and the texts of the labels that describe it.
        if event.source is None or event.detail1 != 1:
            return
        try:
            described_by = tuple(
                relation.getTarget(i).name
                for relation in event.source.getRelationSet()
                if relation.getRelationType() == pyatspi.RELATION_DESCRIBED_BY
                for i in range(relation.getNTargets()))
            spoken.append((event.source.name, event.source.getRoleName(),
                           event.source.description, described_by))
        except Exception as error:  # the control went away meanwhile
            log("focus event not read: %r" % error)

    pyatspi.Registry.registerEventListener(
        on_value, "object:property-change:accessible-value")
    pyatspi.Registry.registerEventListener(
        on_focus, "object:state-changed:focused")
    with open(os.path.join(scratch, "setup.out"), "w") as output:
        setup = subprocess.Popen([os.environ["SETUP"], "usecwd"],
                                 cwd=os.environ["KIT_DIR"], env=environment,
                                 stdout=output, stderr=subprocess.STDOUT)
    try:
        walk_the_wizard(pyatspi, setup, values, spoken)
        status = setup.wait(timeout=WAIT)
        expect(status == 0, "exit status %d" % status)
        # The toolkit reports a signal sent to a freed widget, for one, only
        # as a warning.
        with open(os.path.join(scratch, "setup.out")) as output:
            for line in output:
                expect("-WARNING **" not in line and "-CRITICAL **" not in line,
                       "the installer said: " + line.strip())
    finally:
        if setup.poll() is None:
            setup.kill()
            setup.wait()
        bus.terminate()
        bus.wait()


WELCOME = "Welcome to the product installation program Product (Vendor)."
PROMPT = ("Specify path to template directory. The installation program will "
          "install templates and configuration files to the specified "
          "directory.")
BLANK = "Specify correct path to template directory."
COPYING = "Files being copied..."
COPIED = "Copying complete..."
SUCCESS = ("Configuration installed successfully.\n\nFiles written: 2\n"
           "Older copies replaced: 0\n"
           "Files kept because the installed copy is newer: 0\n"
           "Files already up to date: 0")
SUMMARY = "The installation is ready to start. Nothing has been changed yet."


def walk_the_wizard(pyatspi, setup, values, spoken):
    """Drives the wizard; `values` collects the progress bar's announced
    values, `spoken` what each focus event gives a reader."""
    def said(text):
        return any(description == text or text in described_by
                   for _, _, description, described_by in spoken)

    def expect_said(what, text):
        poll(what + " spoken", lambda: said(text))
    def app_frame():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for child in app:
                if child is not None and child.name == TITLE and \
                        child.getRoleName() == "dialog":
                    return app, child
        return None

    app, frame = poll("the wizard in the accessibility tree", app_frame)
    # What a window manager does for a new window; without one the window
    # never has the keyboard focus, and nothing in it is announced.
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                    "^%s$" % TITLE, "windowfocus", "--sync"], check=True,
                   timeout=WAIT)

    def showing(acc):
        return acc.getState().contains(pyatspi.STATE_SHOWING)

    def descendants(acc, only_showing=True):
        found = []
        for child in acc:
            if child is None or (only_showing and not showing(child)):
                continue
            found.append(child)
            found.extend(descendants(child, only_showing))
        return found

    def key_binding(acc):
        try:
            return acc.queryAction().getKeyBinding(0)
        except NotImplementedError:
            return ""

    def list_page(title, root, wizard=True):
        log("---- " + title)
        controls = descendants(root)
        for acc in controls:
            role = acc.getRoleName()
            binding = key_binding(acc) if role in ACTED_ON else ""
            log("%-16s %r%s" % (role, acc.name,
                                "  keys " + binding if binding else ""))
            if role in ACTED_ON:
                expect(acc.name.strip() != "",
                       "%s: a %s without a name" % (title, role))
                expect("<" not in acc.name and ">" not in acc.name,
                       "%s: the %s %r is named with an arrow"
                       % (title, role, acc.name))
            if wizard:
                expect(role not in ("icon", "image"),
                       "%s: the side picture is shown to assistive technology"
                       " as %r" % (title, acc.name))
        return controls

    def find(controls, role, name=None):
        for acc in controls:
            if acc.getRoleName() == role and (name is None or acc.name == name):
                return acc
        return None

    def press(acc):
        action = acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("click", "press", "toggle"):
                action.doAction(i)
                return
        action.doAction(0)

    # The welcome page.
    page = list_page("welcome page", frame)
    expect_said("the welcome text", WELCOME)
    next_button = find(page, "push button", "Next")
    cancel = find(page, "push button", "Cancel")
    expect(next_button is not None, "welcome page: no Next button")
    expect(cancel is not None, "welcome page: no Cancel button")
    expect(find(descendants(frame, False), "redundant object") is not None,
           "the side picture is not marked redundant")

    # A question box: its buttons have names too.
    press(cancel)

    def alert():
        for child in app:
            if child is not None and child.getRoleName() == "alert" and \
                    showing(child):
                return child
        return None

    box = poll("the question box", alert)
    controls = list_page("question box", box, wizard=False)
    no = find(controls, "push button", "No")
    expect(no is not None, "question box: no No button")
    expect(find(controls, "push button", "Yes") is not None,
           "question box: no Yes button")
    press(no)
    poll("the question box to close", lambda: alert() is None)

    # The directory page.
    press(next_button)
    poll("the directory page",
         lambda: find(descendants(frame), "text") is not None)
    page = list_page("directory page", frame)
    entry = find(page, "text")
    expect_said("the directory prompt", PROMPT)
    # A blank directory is refused; the reason is spoken at once.
    typed = entry.queryText().getText(0, -1)
    entry.queryEditableText().setTextContents("   ")
    press(find(page, "push button", "Next"))
    expect_said("the reason a blank directory is refused", BLANK)
    entry.queryEditableText().setTextContents(typed)
    caption = find(page, "label", "Template directory:")
    expect(caption is not None, "directory page: no caption")
    labelled_by = [relation for relation in entry.getRelationSet()
                   if relation.getRelationType() ==
                   pyatspi.RELATION_LABELLED_BY]
    targets = [relation.getTarget(i) for relation in labelled_by
               for i in range(relation.getNTargets())]
    expect(caption in targets,
           "directory page: the entry is not labelled by its caption")
    expect(find(page, "push button", "Choose Directory") is not None,
           "directory page: the browse button is not named Choose Directory")

    # The summary of the plan: its text describes Next, which installs.
    press(find(page, "push button", "Next"))

    def summary_label():
        return next((acc for acc in descendants(frame)
                     if acc.getRoleName() == "label" and
                     acc.name.startswith(SUMMARY)), None)

    poll("the summary page", summary_label)
    page = list_page("summary page", frame)
    poll("the summary spoken with Next", lambda: any(
        name == "Next" and any(text.startswith(SUMMARY)
                               for text in described_by)
        for name, _, _, described_by in spoken))

    # Installing, then the success page; the bar announces its value.
    press(find(page, "push button", "Next"))
    poll("the success page",
         lambda: find(descendants(frame), "check box") is not None)
    page = list_page("success page", frame)
    log("spoken on focus so far: %r" % spoken)
    # Cancel has the focus while copying; the relations of a page this short
    # have moved on to the next page by the time its event is read here.
    poll("Cancel focused while copying",
         lambda: any(name == "Cancel" for name, _, _, _ in spoken))
    expect_said("the success text", SUCCESS)
    expect(any(name == "Finish" and SUCCESS in described_by
               for name, _, _, described_by in spoken),
           "the success text is not spoken with Finish")
    # Spoken once: no button's description copies a page's text, and the
    # text is shown once, in its label.
    for name, role, description, _ in spoken:
        expect(role != "push button" or
               description not in (WELCOME, COPYING, COPIED, SUCCESS) and
               not description.startswith(SUMMARY),
               "%s repeats the page text %r in its description"
               % (name, description))
    expect([acc.name for acc in page].count(SUCCESS) == 1,
           "success page: the text is not shown exactly once")
    cancel = find(descendants(frame, False), "push button", "Cancel")
    if expect(cancel is not None, "success page: no Cancel button"):
        expect(cancel.description == "" and not [
            relation for relation in cancel.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_DESCRIBED_BY],
               "success page: Cancel still describes the progress page")
    log("spoken on focus: %r" % spoken)
    poll("the progress bar's last value", lambda: 100.0 in values)
    log("progress bar values announced: %r" % values)
    bar = find(descendants(frame, False), "progress bar")
    if expect(bar is not None, "no progress bar in the tree"):
        expect(bar.name != "", "the progress bar has no name")
        expect(bar.queryValue().currentValue == 100.0,
               "the progress bar's value is %r after the installation"
               % bar.queryValue().currentValue)
    box = find(page, "check box")
    press(box)
    poll("the check box to clear",
         lambda: not box.getState().contains(pyatspi.STATE_CHECKED))
    press(find(page, "push button", "Finish"))
    poll("the installer to end", lambda: setup.poll() is not None)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # reported as the test's failure
        fail("%s: %s" % (type(error).__name__, error))
    sys.exit(1 if failures else 0)
