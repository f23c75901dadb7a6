#!/usr/bin/env bash
# install_test.sh SOURCE_DIR BUILD_DIR VERSION
# Installs the build into a temporary prefix and checks what a user and a
# desktop get: the files, a valid desktop entry and metainfo, manual pages
# that render cleanly and document every command and option of vantrel-cli,
# and both programs running from the prefix with the source and build trees
# hidden. Every check runs; the test fails when any of them failed. A missing
# tool is a failure, never a skip.
set -uo pipefail
source_dir=$1
build_dir=$2
version=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in cmake desktop-file-validate appstreamcli man unshare col timeout cmp readelf ldd \
  update-mime-database update-desktop-database xdg-mime gio; do
  command -v "$tool" >/dev/null || fail "the tool '$tool' is missing (scripts/bootstrap.sh test installs it)"
done
((failures == 0)) || exit 1

work=$(mktemp -d /tmp/vantrel-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install into $prefix" >&2
  exit 1
fi

# Everything lands below the prefix: an absolute destination would escape it.
while IFS= read -r installed; do
  [[ $installed == "$prefix"/* ]] || fail "installed outside the prefix: $installed"
done <"$build_dir/install_manifest.txt"

expected=(
  bin/vantrel
  bin/vantrel-cli
  share/vantrel/trans/eng.txt
  share/vantrel/sound/notify.wav
  share/vantrel/icons/vantrel.svg
  share/applications/vantrel.desktop
  share/metainfo/example.kelvara.vantrel.metainfo.xml
  share/icons/hicolor/scalable/apps/vantrel.svg
  share/man/man1/vantrel.1.gz
  share/man/man1/vantrel-cli.1.gz
  share/mime/packages/vantrel.xml
  share/bash-completion/completions/vantrel-cli
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/vantrel.png")
done
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || fail "missing or empty: $file"
done
for program in vantrel vantrel-cli; do
  [ -x "$prefix/bin/$program" ] || fail "not executable: bin/$program"
done

# Each PNG is drawn at the size its folder names (width and height from the
# IHDR chunk, bytes 16-23).
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/vantrel.png
  [ -s "$png" ] || continue
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width x $height" = "$size x $size" ] || fail "${size}x${size}/apps/vantrel.png is $width x $height"
done

# The installed programs carry no path into the build tree and find every
# library they link.
for program in vantrel vantrel-cli; do
  if readelf -d "$prefix/bin/$program" | grep -E 'RPATH|RUNPATH' | grep -qF "$build_dir"; then
    fail "bin/$program keeps a library path into the build tree"
  fi
  if ldd "$prefix/bin/$program" | grep -q 'not found'; then
    fail "bin/$program links a library that is not found: $(ldd "$prefix/bin/$program" | grep 'not found')"
  fi
done

if ! desktop-file-validate "$prefix/share/applications/vantrel.desktop" >"$work/desktop.log" 2>&1 ||
  [ -s "$work/desktop.log" ]; then
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
fi
# The entry launches an installed program and names an installed icon.
desktop=$prefix/share/applications/vantrel.desktop
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the desktop entry's Exec '$exec_program' is not in bin/"
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "the desktop entry's Icon '$icon' is not in the hicolor theme"
if ! appstreamcli validate --no-net "$prefix/share/metainfo/example.kelvara.vantrel.metainfo.xml" \
  >"$work/metainfo.log" 2>&1; then
  fail "appstreamcli validate: $(cat "$work/metainfo.log")"
fi
# The metainfo names the desktop entry that is installed beside it.
if ! appstreamcli validate-tree --no-net "$prefix" >"$work/tree.log" 2>&1; then
  fail "appstreamcli validate-tree: $(cat "$work/tree.log")"
fi
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/example.kelvara.vantrel.metainfo.xml" ||
  fail "the metainfo's release is not $version"

# Files chosen in a file manager are handed over as paths, and a tracks list
# is a type of its own that the program opens.
grep -qx 'Exec=vantrel %F' "$desktop" || fail "the desktop entry does not take files: $(grep '^Exec=' "$desktop")"
mime_types=$(sed -n 's/^MimeType=//p' "$desktop")
for type in application/x-vantrel-tracks-list audio/mpeg audio/x-wav audio/x-ms-wma audio/ogg audio/x-ape; do
  [[ ";$mime_types" == *";$type;"* ]] || fail "the desktop entry's MimeType lacks $type"
  grep -qF "<mediatype>$type</mediatype>" "$prefix/share/metainfo/example.kelvara.vantrel.metainfo.xml" ||
    fail "the metainfo does not provide $type"
done
# The prefix's own MIME database and desktop cache, as a desktop builds them
# after an install; the user's and the machine's stay out of the way.
if update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 &&
  update-desktop-database "$prefix/share/applications" >>"$work/mime.log" 2>&1; then
  printf '/music/a.mp3\r\n' >"$work/Road Trip.abp"
  printf '/music/a.mp3\r\n' >"$work/CAPS.ABP"
  for list in "Road Trip.abp" CAPS.ABP; do
    type=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-user-data XDG_CURRENT_DESKTOP=GNOME \
      xdg-mime query filetype "$work/$list" 2>&1)
    [ "$type" = application/x-vantrel-tracks-list ] || fail "xdg-mime query filetype '$list' gave '$type'"
  done
  app=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-user-data XDG_CONFIG_HOME=$work/no-user-config \
    xdg-mime query default application/x-vantrel-tracks-list 2>&1)
  [ "$app" = vantrel.desktop ] || fail "xdg-mime query default for the tracks list gave '$app'"
else
  fail "update-mime-database or update-desktop-database on the prefix: $(cat "$work/mime.log")"
fi

# Manual pages: rendered as a terminal shows them without a single groff
# warning, and titled with the version. A second rendering, wide and without
# hyphenation, is searched so that every option is found whole.
for page in vantrel vantrel-cli; do
  file=$prefix/share/man/man1/$page.1.gz
  [ -s "$file" ] || continue
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >/dev/null 2>"$work/man-warnings.log"
  [ -s "$work/man-warnings.log" ] && fail "man -l $page.1.gz warns: $(cat "$work/man-warnings.log")"
  LC_ALL=C.UTF-8 MANWIDTH=200 MANROFFOPT='-rHY=0' man -l "$file" 2>/dev/null | col -bx >"$work/$page.txt"
  grep -q "Vantrel $version" "$work/$page.txt" || fail "$page(1) does not name version $version"
done

# vantrel(1) names the command line and every file and setting the program
# keeps.
for word in -st trans/eng.txt sound/notify.wav tracks_tmp Notes FastDirs PathHistory temp/ \
  Vantrel.reg 'SOFTWARE\Kelvara\Vantrel' DiscWriter ImageFolder ImageCapacity FilesDir VANTREL_HOME \
  XDG_CONFIG_HOME .abp ParallelJobs chkVerify Vantrel.reg.lock .vantrel-temp-folder; do
  grep -qF -- "$word" "$work/vantrel.txt" || fail "vantrel(1) does not mention $word"
done

# vantrel-cli(1) documents every command and every option the installed
# program lists in its own help.
cli=$prefix/bin/vantrel-cli
documented() {
  grep -qE -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)" "$work/vantrel-cli.txt"
}
if "$cli" --help >"$work/help.txt" 2>&1 && "$cli" convert --help >"$work/convert-help.txt" 2>&1; then
  commands=$(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' "$work/help.txt")
  [ -n "$commands" ] || fail "vantrel-cli --help lists no commands"
  for command in $commands; do
    documented "$command" || fail "vantrel-cli(1) does not document the command '$command'"
  done
  for option in $(grep -ohE -- '--[a-z0-9][a-z0-9-]*' "$work/help.txt" "$work/convert-help.txt" | sort -u); do
    documented "$option" || fail "vantrel-cli(1) does not document the option '$option'"
  done
else
  fail "vantrel-cli --help or convert --help failed: $(cat "$work/help.txt" "$work/convert-help.txt")"
fi

# Completion of vantrel-cli the way bash-completion loads it on the first
# <TAB>: found under the prefix's share folder (XDG_DATA_DIRS, as for
# /usr/local or /usr), registered for vantrel-cli,
# and asked for words as bash asks it (COMP_WORDS, COMP_CWORD).
bash_completion=/usr/share/bash-completion/bash_completion
if [ -r "$bash_completion" ]; then
  cat >"$work/complete.sh" <<'INNER'
source "$1"
__load_completion vantrel-cli || { echo "NOT LOADED"; exit 0; }
registered=$(complete -p vantrel-cli)
echo "REGISTERED $registered"
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registered")
words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" vantrel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local offered=
  ((${#COMPREPLY[@]})) && offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  echo "$* => $offered"
}
cd "$2"
words vantrel-cli ''
words vantrel-cli burn --
words vantrel-cli convert in.wav out.mp3 --format ''
words vantrel-cli convert in.wav out.mp3 --format m
words vantrel-cli burn --drive ''
words vantrel-cli burn Ro
words vantrel-cli burn -- --
words vantrel-cli drives ''
words vantrel-cli check --profile ''
INNER
  mkdir -p "$work/files"
  touch "$work/files/Road Trip.abp" "$work/files/Rock.mp3" "$work/files/other.wav"
  PATH=$prefix/bin:$PATH VANTREL_HOME=$work/home XDG_CONFIG_HOME=$work/config \
    XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/no-user-data XDG_DATA_DIRS=$prefix/share \
    bash --norc --noprofile "$work/complete.sh" "$bash_completion" "$work/files" >"$work/complete.txt" 2>&1
  expect_words() {
    grep -qxF -- "$1 => $2" "$work/complete.txt" ||
      fail "completing '$1' did not give '$2': $(grep -F -- "$1 =>" "$work/complete.txt" || cat "$work/complete.txt")"
  }
  grep -qx 'REGISTERED complete -F _vantrel_cli vantrel-cli' "$work/complete.txt" ||
    fail "bash-completion did not register the installed completion: $(cat "$work/complete.txt")"
  expect_words "vantrel-cli " "--help --version burn check convert drives info tags verify write "
  expect_words "vantrel-cli burn --" "-- --copies --drive --fit --fit-floor --jobs --loudness --profile --speed --split --verify --volume-id --yes "
  expect_words "vantrel-cli convert in.wav out.mp3 --format " "ape mp3 ogg wav wma "
  expect_words "vantrel-cli convert in.wav out.mp3 --format m" "mp3 "
  expect_words "vantrel-cli burn --drive " "Z "
  expect_words "vantrel-cli burn Ro" "Road Trip.abp Rock.mp3 "
  expect_words "vantrel-cli burn -- --" ""
  expect_words "vantrel-cli drives " ""
  expect_words "vantrel-cli check --profile " "car computer custom "
  # Every option the installed program's help names is offered for its
  # command, so the completion cannot fall behind the program.
  completion_case() {
    awk -v command="$1" '$0 ~ "^ *" command "\\)" { p = 1 } p { print } p && /;;/ { exit }' \
      "$prefix/share/bash-completion/completions/vantrel-cli"
  }
  for command in write burn verify tags info check; do
    usage=$(sed -n "/^  $command /,/^  [a-z-][a-z-]* /p" "$work/help.txt" | sed '$d')
    [ "$command" = info ] || [ -n "$usage" ] || fail "vantrel-cli --help has no usage of $command"
    offered=$(completion_case "$command")
    for option in $(grep -oE -- '--[a-z0-9][a-z0-9-]*' <<<"$usage" | sort -u); do
      grep -qE -- "(^|[ \"])$option([ \"]|\$)" <<<"$offered" || fail "the completion does not offer $command $option"
    done
  done
  offered=$(completion_case convert)
  for option in $(grep -ohE -- '--[a-z0-9][a-z0-9-]*' "$work/convert-help.txt" | sort -u); do
    grep -qE -- "(^|[ \"])$option([ \"]|\$)" <<<"$offered" || fail "the completion does not offer convert $option"
  done
else
  fail "bash-completion is missing ($bash_completion; scripts/bootstrap.sh test installs it)"
fi

# Both programs from the prefix, in a mount namespace where the source and
# build trees are empty folders: nothing can be read from them. The program
# home starts empty; the first start copies the end-of-job sound into it from
# the installed share folder.
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/run-installed.sh" <<'INNER'
set -u
prefix=$1 source_dir=$2 build_dir=$3 work=$4
# The build tree first: it may sit inside the source tree.
mount -t tmpfs tmpfs "$build_dir" || exit 10
mount -t tmpfs tmpfs "$source_dir" || exit 10
[ -e "$source_dir/CMakeLists.txt" ] && exit 11
[ -e "$build_dir/CMakeCache.txt" ] && exit 11
cd "$work"
export VANTREL_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=offscreen VANTREL_NO_POWEROFF=1 VANTREL_ANSWER_MESSAGES=ok
timeout 30 "$prefix/bin/vantrel-cli" --version >"$work/version.txt" 2>&1
echo $? >"$work/version.rc"
timeout 30 "$prefix/bin/vantrel-cli" drives >"$work/drives.txt" 2>&1
echo $? >"$work/drives.rc"
VANTREL_EXIT_AFTER_START=300 timeout 60 "$prefix/bin/vantrel" -st >"$work/vantrel.out" 2>&1
echo $? >"$work/vantrel.rc"
INNER
unshare -Urm bash "$work/run-installed.sh" "$prefix" "$source_dir" "$build_dir" "$work"
case $? in
  0) ;;
  10) fail "could not hide the source and build trees (mount in unshare -Urm)" ;;
  11) fail "the source or build tree is still visible inside the namespace" ;;
  *) fail "unshare -Urm failed: user and mount namespaces are needed for this test" ;;
esac
if [ -f "$work/version.rc" ]; then
  [ "$(cat "$work/version.rc")" = 0 ] || fail "installed vantrel-cli --version exited $(cat "$work/version.rc")"
  [ "$(cat "$work/version.txt")" = "Vantrel $version" ] ||
    fail "installed vantrel-cli --version printed '$(cat "$work/version.txt")', not 'Vantrel $version'"
fi
if [ -f "$work/drives.rc" ]; then
  [ "$(cat "$work/drives.rc")" = 0 ] && grep -q '^Z: ' "$work/drives.txt" ||
    fail "installed vantrel-cli drives did not list the image writer Z: $(cat "$work/drives.txt")"
fi
if [ -f "$work/vantrel.rc" ]; then
  [ "$(cat "$work/vantrel.rc")" = 0 ] || fail "installed vantrel -st exited $(cat "$work/vantrel.rc"): $(cat "$work/vantrel.out")"
  grep -q '^vantrel: started, main window hidden$' "$work/vantrel.out" ||
    fail "installed vantrel -st did not start hidden: $(cat "$work/vantrel.out")"
  grep -q '^vantrel message:' "$work/vantrel.out" &&
    fail "installed vantrel -st showed a message: $(grep '^vantrel message:' "$work/vantrel.out")"
  cmp -s "$work/home/sound/notify.wav" "$prefix/share/vantrel/sound/notify.wav" ||
    fail "the first start did not copy the installed sound/notify.wav into the program home"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree in a temporary prefix: every check passed"
