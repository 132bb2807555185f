#!/usr/bin/env bash
# Prints the source-package entries (deb822, type deb-src) that mirror this machine's configured
# Debian package sources: the same URIs, suites, components and keys, so that whatever mirror or
# proxy the machine uses serves the sources too. Suites that already have a deb-src entry, and
# sources that are not Debian's (a suite that is not the release's codename, its -updates,
# -security or -backports, or one of Debian's suite aliases), are left out. Prints nothing when
# nothing is missing.
#
# Reads both formats: one-line entries (sources.list, sources.list.d/*.list) and deb822 stanzas
# (sources.list.d/*.sources). For tests, APT_ETC (default /etc/apt) and OS_RELEASE (default
# /etc/os-release) name other files; IGNORE names a file in sources.list.d to pass over (the
# one these entries are written to).
set -euo pipefail
APT_ETC=${APT_ETC:-/etc/apt}
OS_RELEASE=${OS_RELEASE:-/etc/os-release}
IGNORE=${IGNORE:-}

codename=""
if [ -r "$OS_RELEASE" ]; then
  codename=$(sed -n 's/^VERSION_CODENAME=["'\'']\{0,1\}\([^"'\'']*\).*/\1/p' "$OS_RELEASE" | head -n 1)
fi

# One-line files are read line by line, deb822 files stanza by stanza (paragraph mode); both in
# apt's own reading order: sources.list, then sources.list.d by name.
args=()
line=(mode=line 'RS=\n' 'FS= ')
deb822=(mode=deb822 RS= 'FS=\n')
[ -f "$APT_ETC/sources.list" ] && args+=("${line[@]}" "$APT_ETC/sources.list")
for f in "$APT_ETC"/sources.list.d/*; do
  [ -f "$f" ] || continue
  [ -n "$IGNORE" ] && [ "$(basename "$f")" = "$IGNORE" ] && continue
  case "$f" in
    *.list) args+=("${line[@]}" "$f") ;;
    *.sources) args+=("${deb822[@]}" "$f") ;;
  esac
done
[ ${#args[@]} -gt 0 ] || exit 0

exec awk -v codename="$codename" '
function trim(s) { gsub(/^[ \t\n]+|[ \t\n]+$/, "", s); return s }
function words(s) { s = trim(s); gsub(/[ \t\n]+/, " ", s); return s }

function is_debian_suite(suite) {
  if (codename != "" && (suite == codename || index(suite, codename "-") == 1 || index(suite, codename "/") == 1))
    return 1
  return suite ~ /^(stable|oldstable|oldoldstable|testing|unstable|sid|experimental)(-[a-z]+)?$/
}

# A "deb" source: its fields are kept until all files are read, since a deb-src entry for the
# same place may come later.
function add_binary(uris, suites, components, signed_by) {
  n++
  URIS[n] = words(uris); SUITES[n] = words(suites); COMPONENTS[n] = words(components); SIGNED[n] = signed_by
}
function add_source(uris, suites,    u, s, nu, ns, i, j) {
  nu = split(words(uris), u, " "); ns = split(words(suites), s, " ")
  for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) HAVE[u[i] " " s[j]] = 1
}

function deb822_stanza(    i, line, key, p, f, types) {
  key = ""
  for (i = 1; i <= NF; i++) {
    line = $i
    if (line ~ /^#/) continue
    if (line ~ /^[ \t]/) { if (key != "") f[key] = f[key] "\n" line; continue }
    p = index(line, ":")
    if (p == 0) continue
    key = tolower(substr(line, 1, p - 1))
    f[key] = trim(substr(line, p + 1))
  }
  if (tolower(f["enabled"]) == "no") return
  types = " " words(f["types"]) " "
  if (types ~ / deb-src /) add_source(f["uris"], f["suites"])
  if (types ~ / deb /) add_binary(f["uris"], f["suites"], f["components"], f["signed-by"])
}

function one_line_entry(    line, type, rest, options, opt, no, i, kv, signed_by, t, nt, components) {
  line = $0
  sub(/#.*/, "", line)
  line = trim(line)
  if (line == "") return
  type = line; sub(/[ \t].*/, "", type)
  if (type != "deb" && type != "deb-src") return
  rest = trim(substr(line, length(type) + 1))
  signed_by = ""
  if (substr(rest, 1, 1) == "[") {
    options = substr(rest, 2, index(rest, "]") - 2)
    rest = trim(substr(rest, index(rest, "]") + 1))
    no = split(options, opt, " ")
    for (i = 1; i <= no; i++) {
      split(opt[i], kv, "=")
      if (tolower(kv[1]) == "signed-by") signed_by = substr(opt[i], length(kv[1]) + 2)
    }
  }
  nt = split(rest, t, " ")
  if (nt < 2) return
  components = ""
  for (i = 3; i <= nt; i++) components = components " " t[i]
  if (type == "deb-src") add_source(t[1], t[2])
  else add_binary(t[1], t[2], components, signed_by)
}

mode == "deb822" { deb822_stanza() }
mode == "line" { one_line_entry() }

END {
  for (i = 1; i <= n; i++) {
    if (URIS[i] == "" || URIS[i] ~ /^cdrom:/) continue
    nu = split(URIS[i], u, " "); ns = split(SUITES[i], s, " ")
    suites = ""
    for (j = 1; j <= ns; j++) {
      if (!is_debian_suite(s[j])) continue
      covered = 1
      for (k = 1; k <= nu; k++) if (!((u[k] " " s[j]) in HAVE)) covered = 0
      if (!covered) suites = suites " " s[j]
    }
    if (suites == "") continue
    if (printed++) print ""
    print "Types: deb-src"
    print "URIs: " URIS[i]
    print "Suites:" suites
    if (COMPONENTS[i] != "") print "Components: " COMPONENTS[i]
    if (SIGNED[i] != "") print "Signed-By:" (substr(SIGNED[i], 1, 1) == "\n" ? "" : " ") SIGNED[i]
  }
}' "${args[@]}"
