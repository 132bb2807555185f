#!/bin/sh
# Runs a test command in the given locale (e.g. zh_CN.UTF-8). Wine takes the ANSI code page and
# its Unix file-name encoding from the locale, and the locale must exist for both to hold: when
# the system has not generated it, it is compiled into a private folder for this run (LOCPATH).
set -u
locale_name=$1
shift
dir=""
trap '[ -n "$dir" ] && rm -rf "$dir"' EXIT
wanted=$(printf '%s' "$locale_name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$wanted"; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quor-locale.XXXXXX")
  base=${locale_name%%.*}
  if localedef -i "$base" -f UTF-8 "$dir/$locale_name" >/dev/null 2>&1; then
    export LOCPATH="$dir"
  else
    echo "run_with_locale.sh: cannot make the locale $locale_name" >&2
  fi
fi
status=0
LANG="$locale_name" LC_ALL="$locale_name" "$@" || status=$?
exit $status
