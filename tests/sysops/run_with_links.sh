#!/bin/sh
# Runs a test command with folder links prepared on the Linux side, for the tree walks' link
# cases: Wine 8 cannot make a junction or symbolic link through the Windows API, but it reports a
# Unix symbolic link to a folder as a reparse point. The folders are named to the test in
# QUOR_LINK_FIXTURE and removed afterwards (rm never follows the links).
set -u
d=$(mktemp -d "${TMPDIR:-/tmp}/quor-links.XXXXXX")
trap 'rm -rf "$d"' EXIT
mkdir -p "$d/outside/sub" "$d/tree"
printf 'keep\n' > "$d/outside/keep.txt"
printf 'deep\n' > "$d/outside/sub/deep.txt"
printf 'file\n' > "$d/tree/file.txt"
ln -s "$d/outside" "$d/tree/link"
ln -s ../outside "$d/tree/rel"
ln -s "$d/outside" "$d/toplink"
status=0
QUOR_LINK_FIXTURE="$d" "$@" || status=$?
exit $status
