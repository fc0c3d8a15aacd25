#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes the Debian package from a finished build and checks it as a user's desktop would meet it:
# what it holds and where, its dependencies, the programs started from an unpacked tree through the
# /usr/bin links, the menu entry and AppStream data through their validators, the plan file type by
# name and by signature, the thumbnailer on a good and a hostile plan, and lintian.
#
#   check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
app=example.domiplan.Domiplan
work="$(mktemp -d "${TMPDIR:-/tmp}/domiplan-package.XXXXXX")"
domiplan_pid=""
cleanup() {
    if [[ -n "$domiplan_pid" ]]; then
        kill "$domiplan_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() { echo "-- $*"; }

step "cpack -G DEB"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
deb="$(echo "$work"/out/*.deb)"
[[ -f "$deb" ]] || { echo "FAIL: no package in $work/out" >&2; exit 1; }
echo "   $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"

step "contents"
dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/contents"
lib=./usr/lib/domiplan
for path in "$lib/Domiplan" "$lib/Novelta" "$lib/novelta-sign" "$lib/fpdtool" "$lib/Update.ini" \
    "$lib/icons/tool_new.png" \
    "./usr/bin/domiplan -> ../lib/domiplan/Domiplan" "./usr/bin/fpdtool -> ../lib/domiplan/fpdtool" \
    "./usr/share/applications/$app.desktop" "./usr/share/metainfo/$app.metainfo.xml" \
    "./usr/share/mime/packages/$app.xml" "./usr/share/thumbnailers/domiplan.thumbnailer" \
    "./usr/share/icons/hicolor/scalable/apps/$app.svg" "./usr/share/icons/hicolor/48x48/apps/$app.png" \
    "./usr/share/icons/hicolor/256x256/apps/$app.png" \
    "./usr/share/icons/hicolor/scalable/mimetypes/application-x-domiplan-plan.svg" \
    "./usr/share/icons/hicolor/16x16/mimetypes/application-x-domiplan-plan.png" \
    "./usr/share/doc/domiplan/copyright" "./usr/share/doc/domiplan/changelog.gz"; do
    grep -qxF -- "$path" "$work/contents" || fail "the package lacks $path"
done
pictures="$(grep -c "^$lib/meta/[0-9]*_[0-9]*\.bmp\$" "$work/contents" || true)"
[[ "$pictures" == 29 ]] || fail "the picture library holds $pictures pictures, not 29"
if grep -v -E '^\./(usr/.*)?$' "$work/contents" >&2; then
    fail "files outside /usr (above)"
fi
if grep -E 'CMakeFiles|\.cmake$|\.o$' "$work/contents" >&2; then
    fail "build leftovers in the package (above)"
fi

step "control"
depends="$(dpkg-deb --field "$deb" Depends)"
for dep in libqt6widgets6 libsodium23 qt6-translations-l10n; do
    [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
version="$(dpkg-deb --field "$deb" Version)"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './postrm' || fail "no postrm"

step "programs from an unpacked tree"
root="$work/root"
dpkg -x "$deb" "$root"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
plan="$source/tests/data/worked_example/input.fpd"
"$root/usr/bin/fpdtool" check "$plan" || fail "the installed fpdtool cannot read a plan"
shown="$("$root/usr/bin/domiplan" --version)" || fail "domiplan --version"
[[ "$shown" == "Domiplan $version" ]] || fail "domiplan --version says '$shown', the package is $version"
# Started through its link, the designer finds its own folder: it copies the updater beside it into
# setup/ (the unpacked tree is writable) and starts it from there. The updater asks a closed port.
cat >"$root/usr/lib/domiplan/Update.ini" <<'INI'
[Update]
AppName=Domiplan
VersionFileUrl=http://127.0.0.1:9/version.ini
SetupFileUrl=http://127.0.0.1:9/setup.run
FileVersionToCheck=Domiplan
SaveVersionFile=version.ini
SaveSetupFile=setup.run
INI
"$root/usr/bin/domiplan" "$plan" >"$work/domiplan.log" 2>&1 &
domiplan_pid=$!
for _ in $(seq 1 120); do
    [[ -x "$root/usr/lib/domiplan/setup/Novelta" && -f "$root/usr/lib/domiplan/setup/Update.ini" ]] && break
    sleep 0.5
done
[[ -x "$root/usr/lib/domiplan/setup/Novelta" ]] || { cat "$work/domiplan.log" >&2; fail "the designer did not find its updater beside itself"; }
kill "$domiplan_pid" 2>/dev/null || true
wait "$domiplan_pid" 2>/dev/null || true
domiplan_pid=""

step "menu entry and AppStream data"
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
grep -qx 'Name\[zh_CN\]=户型图设计器' "$root/usr/share/applications/$app.desktop" || fail "no Chinese name"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

step "plan file type"
mime="$work/mime"
mkdir -p "$mime/mime/packages" "$work/files"
cp "$root/usr/share/mime/packages/$app.xml" "$mime/mime/packages/"
XDG_DATA_HOME="$mime" update-mime-database "$mime/mime"
cp "$plan" "$work/files/plan.fpd"
cp "$plan" "$work/files/renamed plan"
printf 'not a plan\n' >"$work/files/notes"
query() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$mime" XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$1"
}
for f in "plan.fpd" "renamed plan"; do
    type="$(query "$work/files/$f")"
    [[ "$type" == application/x-domiplan-plan ]] || fail "xdg-mime gives '$type' for '$f'"
done
type="$(query "$work/files/notes")"
[[ "$type" != application/x-domiplan-plan ]] || fail "a text file was taken for a plan"

step "thumbnailer"
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/thumbnailers/domiplan.thumbnailer")"
thumbnail() { # IN OUT SIZE, through the entry's command line as a file manager runs it
    local cmd="${exec_line//%i/$1}"
    cmd="${cmd//%o/$2}"
    cmd="${cmd//%s/$3}"
    # shellcheck disable=SC2086 # the entry's words, split as the desktop splits them
    PATH="$root/usr/bin:$PATH" timeout 60 $cmd
}
thumbnail "$plan" "$work/thumb.png" 128 || fail "no thumbnail of a good plan"
signature="$(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' \n')"
[[ "$signature" == 89504e470d0a1a0a ]] || fail "the thumbnail is no PNG"
for hostile in err_hostile_binary err_hostile_list_count err_picture_budget; do
    start=$SECONDS
    if thumbnail "$source/tests/data/$hostile/input.fpd" "$work/$hostile.png" 256 2>/dev/null; then
        fail "a thumbnail of $hostile"
    fi
    [[ ! -e "$work/$hostile.png" ]] || fail "$hostile left a file"
    echo "   $hostile refused in $((SECONDS - start)) s"
done

step "lintian"
if command -v lintian >/dev/null; then
    # Tags a package built outside a Debian source tree cannot avoid, or that do not apply to it.
    lintian --fail-on error --tag-display-limit 0 \
        --suppress-tags binary-without-manpage,no-manual-page,hardening-no-fortify-functions,hardening-no-relro \
        "$deb" || fail "lintian"
else
    echo "   lintian is not installed: skipped"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
