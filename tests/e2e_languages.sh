#!/bin/bash
# -Lru, -Lde, -Lzh (and the folded /lde), -Lhy and -Lka give the window, its
# buttons and its message boxes the texts of that language. The toolkit
# labels Yes and No where it has a translation (its stock buttons); for
# Armenian and Georgian, where it has none, the catalog does.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a'

# language OPTION TITLE BACK NEXT QUESTION [BUTTONS]
language() {
  local option=$1 title=$2 back=$3 next=$4 question=$5
  local buttons=${6:-gtk-yes,gtk-no}
  log "case: $option"
  fresh_dirs "lang$option"
  SEEN_WINDOWS=" "
  run_setup "$T/kit" usecwd "$option"
  main_window
  expect_eq "$option: window title" "$title" "$(xdotool getwindowname "$MAIN_WIN")"
  snapshot
  expect_widget "$option: Back" GtkButton "label=$back"
  expect_widget "$option: Next" GtkButton "label=$next"
  press Escape
  EXPECT_TITLE=$title expect_dialog 1 question "$buttons" "$question"
  answer_dialog Tab Return
  wait_setup_exit 6
}

language -Lru "Установка конфигурации" "< Назад" "Далее >" \
  "Вы действительно хотите прервать установку?"
language -Lde "Installation der Konfiguration" "< Zurück" "Weiter >" \
  "Möchten Sie die Installation wirklich abbrechen?"
language /lde "Installation der Konfiguration" "< Zurück" "Weiter >" \
  "Möchten Sie die Installation wirklich abbrechen?"
# Chinese labels get Latin access keys in brackets, as the toolkit's own.
language -Lzh "正在安装配置" "<退回(B)" "继续(N)>" "确实要取消安装吗？"
language -Lhy "Կոնֆիգուրացիայի տեղադրում" "< Հետ" "Առաջ >" \
  "Իսկապե՞ս ցանկանում եք չեղարկել տեղադրումը։" "Այո,Ոչ"
language -Lka "კონფიგურაციის ინსტალაცია" "< უკან" "შემდეგი >" \
  "ნამდვილად გსურთ ინსტალაციის გაუქმება?" "დიახ,არა"
echo "PASS"
