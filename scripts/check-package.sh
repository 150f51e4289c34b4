#!/usr/bin/env bash
# Checks the desktop install and the Debian package of a finished build:
#   scripts/check-package.sh BUILD_DIR
# cmake --install lays out the launcher, the menu entry, the icons and the AppStream file;
# desktop-file-validate and appstreamcli validate them; cpack builds the .deb, whose
# contents and dependencies dpkg-deb shows; the installed program must start.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
work=$(mktemp -d /tmp/talvaro-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
app=example.orvelta.Talvaro
fail() { echo "check-package: $*" >&2; exit 1; }

echo "== install"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
[ -L "$root/bin/talvaro" ] || fail "no launcher bin/talvaro"
exe=$(readlink -f "$root/bin/talvaro")
[ -x "$exe" ] || fail "the launcher points at no program ($exe)"
[ -f "$(dirname "$exe")/Languages/German.lang.txt" ] || fail "no Languages folder beside the program"
desktop="$root/share/applications/$app.desktop"
metainfo="$root/share/metainfo/$app.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop file"
[ -f "$metainfo" ] || fail "no metainfo file"
[ -f "$root/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "no scalable icon"
png_size() { # width x height from the PNG header
  printf '%dx%d' "$(od -An -tu4 --endian=big -j16 -N4 "$1")" "$(od -An -tu4 --endian=big -j20 -N4 "$1")"
}
for size in 16 22 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
done
grep -qx "Exec=talvaro %F" "$desktop" || fail "the menu entry does not start the launcher with the files given"
grep -q "^MimeType=.*application/pdf;" "$desktop" || fail "the menu entry declares no document types"
[ -f "$root/share/man/man1/talvaro.1.gz" ] || fail "no manual page"
[ -f "$root/share/doc/talvaro/copyright" ] || fail "no copyright file"
[ -f "$root/share/doc/talvaro/changelog.gz" ] || fail "no changelog"
grep -qx "Icon=$app" "$desktop" || fail "the menu entry names another icon"
for library in libsherpa-onnx-c-api.so libonnxruntime.so; do
  [ -f "$(dirname "$exe")/$library" ] || fail "no $library beside the program"
done
for licence in Apache-2.0 Expat; do
  grep -qx "License: $licence" "$root/share/doc/talvaro/copyright" || fail "the copyright file lacks the $licence licence"
done

echo "== validate"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"

echo "== Debian package"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/talvaro_*.deb)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb --info "$deb" >/dev/null
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/talvaro "./usr/share/applications/$app.desktop" "./usr/share/metainfo/$app.metainfo.xml" \
  "./usr/share/icons/hicolor/scalable/apps/$app.svg" "./usr/share/icons/hicolor/48x48/apps/$app.png"; do
  grep -q " $path\( \|$\)" <<<"$contents" || fail "the package lacks $path"
done
grep -q "/usr/lib/.*talvaro/Languages/German.lang.txt" <<<"$contents" || fail "the package lacks the Languages folder"
for library in libsherpa-onnx-c-api.so libonnxruntime.so; do
  grep -q " ./usr/lib/.*talvaro/$library$" <<<"$contents" || fail "the package lacks $library"
done
dep_names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | grep -v '^$' | sort -u)
if grep -- '-dev$' <<<"$dep_names"; then fail "the package depends on development packages"; fi
for needed in espeak-ng-data ffmpeg poppler-utils libqt6multimedia6 libqt6widgets6 libcurl4 libespeak-ng1; do
  grep -qx "$needed" <<<"$dep_names" || fail "Depends lacks $needed"
done
# Every library the program links comes from a package it depends on.
dpkg-deb -x "$deb" "$work/unpacked"
unpacked_exe=$(readlink -f "$work/unpacked/usr/bin/talvaro")
libraries=$(ldd "$unpacked_exe")
if grep 'not found' <<<"$libraries"; then fail "libraries not found"; fi
owner() { # the package that holds a library, whichever of its paths dpkg knows
  local p
  for p in "$1" "$(readlink -f "$1")" "/usr$1" "${1#/usr}"; do
    dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1 && return 0
  done
  return 1
}
for name in $(readelf -d "$unpacked_exe" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
  # "name => path (address)", or for the dynamic loader "path (address)".
  lib=$(awk -v n="$name" '$1 == n { print $3; exit } { base = $1; sub(".*/", "", base) } base == n { print $1; exit }' <<<"$libraries")
  [ -n "$lib" ] || fail "ldd does not show where $name comes from"
  pkg=$(owner "$lib") || fail "no package holds $name ($lib)"
  # The C and C++ run-time libraries come in with every package that uses them.
  case "$pkg" in libc6 | libgcc-s1 | libstdc++6) continue ;; esac
  grep -qx "$pkg" <<<"$dep_names" || fail "$name (package $pkg) is not among the dependencies"
done

# Lines of the long description within 80 columns.
if dpkg-deb --field "$deb" Description | awk 'length > 80 { bad = 1 } END { exit !bad }'; then
  fail "a line of the description is longer than 80 columns"
fi
if command -v lintian >/dev/null; then
  echo "== lintian"
  lintian --fail-on error "$deb"
fi

echo "== the installed program loads a neural voice"
# A stand-in voice, and a voice host of the unpacked program that loads it through the
# libraries in its folder: its first answer is the voice's sample rate (AudioWire).
voice="$work/voice"
/usr/bin/python3 tests/support/make_stand_in_voice.py "$voice" en_US-check-low
le32() { printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
setup() { printf "$(le32 $((0x54564831)))$(le32 ${#voice})"; printf '%s' "$voice"; printf "$(le32 1)"; }
rate=$(setup | timeout 60 "$work/unpacked/usr/bin/talvaro" --voice-host 2>/dev/null | od -An -td4 -N4 | tr -d ' ')
[ "$rate" = 22050 ] || fail "the installed program's voice host did not load a voice (it answered \"$rate\")"

echo "== the installed program starts"
mkdir -p "$work/home"
status=0
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  TALVARO_UPDATE_URL=http://127.0.0.1:9/update timeout 8 "$work/unpacked/usr/bin/talvaro" || status=$?
[ "$status" = 124 ] || fail "the installed program ended with status $status instead of running"
echo "package checks passed: $(basename "$deb")"
