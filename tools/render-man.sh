#!/bin/sh
# Renders a manual page from its text source (man/*.txt) to troff.
#
#   tools/render-man.sh SOURCE OUTPUT
#
# The source is plain text that reads well as it is:
#   NAME(SECTION) -- summary    the first line: the page's name and summary
#   == HEADING                  a section
#   -- TERM                     a tagged paragraph: TERM, then the following
#                               lines up to a blank line, indented
#     two or more spaces        verbatim lines (examples, tables)
#   a blank line                a new paragraph
# In the SYNOPSIS section each line stays a line of its own.
# In text and terms, `word` is set in bold (what is typed as it is) and
# <word> in italics (what the user replaces).
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 SOURCE OUTPUT" >&2
  exit 2
fi
tmp=$2.tmp
awk '
function escape(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  return s
}
function inline(s,    out, m) {
  s = escape(s)
  out = ""
  while (match(s, /`[^`]+`|<[^<> ]+>/)) {
    m = substr(s, RSTART + 1, RLENGTH - 2)
    out = out substr(s, 1, RSTART - 1) \
      (substr(s, RSTART, 1) == "`" ? "\\fB" m "\\fR" : "\\fI" m "\\fR")
    s = substr(s, RSTART + RLENGTH)
  }
  return out s
}
# A line must not start with a control character.
function line(s) {
  if (s ~ /^[.\047]/) s = "\\&" s
  print s
}
function end_verbatim() {
  if (verbatim) { print ".fi"; print ".RE"; verbatim = 0 }
}
NR == 1 {
  if (!match($0, /^[^( ]+\([0-9]\) -- /)) {
    print FILENAME ": the first line must be NAME(SECTION) -- summary" > "/dev/stderr"
    exit 1
  }
  name = substr($0, 1, index($0, "(") - 1)
  section = substr($0, index($0, "(") + 1, 1)
  summary = substr($0, RLENGTH + 1)
  printf ".TH \"%s\" \"%s\" \"\" \"%s\" \"User Commands\"\n", toupper(name), section, name
  print ".SH NAME"
  line(escape(name) " \\- " escape(summary))
  next
}
/^== / {
  end_verbatim()
  heading = substr($0, 4)
  print ".SH " escape(heading)
  fresh = 1
  next
}
/^-- / { end_verbatim(); print ".TP"; line(inline(substr($0, 4))); fresh = 1; next }
/^$/ { end_verbatim(); pending = 1; next }
/^  / {
  if (!verbatim) {
    if (pending && !fresh) print ".PP"
    print ".RS 4"; print ".nf"; verbatim = 1
  }
  pending = 0; fresh = 0
  line(escape(substr($0, 3)))
  next
}
{
  end_verbatim()
  if (pending && !fresh) print ".PP"
  pending = 0; fresh = 0
  line(inline($0))
  if (heading == "SYNOPSIS") print ".br"
}
END { end_verbatim() }
' "$1" >"$tmp"
mv "$tmp" "$2"
