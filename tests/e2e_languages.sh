#!/bin/bash
# -Lru, -Lde and -Lzh (and the folded /lde) give the window, its buttons and
# its message boxes the texts of that language.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_x

"$KIT_WRITER" "$T/kit/qrn5.pkz" -s "Product" "Vendor" "" \
  -f 'a.tpl' "$T2021" 'a'

# language OPTION TITLE BACK NEXT QUESTION
language() {
  local option=$1 title=$2 back=$3 next=$4 question=$5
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
  EXPECT_TITLE=$title expect_dialog 1 question gtk-yes,gtk-no "$question"
  answer_dialog Tab Return
  wait_setup_exit
}

language -Lru "Установка конфигурации" "< Назад" "Далее >" \
  "Вы действительно хотите прервать установку?"
language -Lde "Installation der Konfiguration" "< Zurück" "Weiter >" \
  "Möchten Sie die Installation wirklich abbrechen?"
language /lde "Installation der Konfiguration" "< Zurück" "Weiter >" \
  "Möchten Sie die Installation wirklich abbrechen?"
language -Lzh "安装配置" "<退回" "继续>" "确实要取消安装吗？"
echo "PASS"
