#!/bin/sh
# A translation is complete when lrelease finds no untranslated message.
set -eu
lrelease=$1; ts=$2
report=$("$lrelease" "$ts" -qm /dev/null 2>&1)
echo "$report"
echo "$report" | grep -q "Generated [0-9]* translation" || exit 1
if echo "$report" | grep -q "Ignored [0-9]* untranslated"; then
  echo "untranslated messages in $ts"; exit 1
fi
