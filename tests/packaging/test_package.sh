#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack), checks what it holds and what it depends on, then
# installs it with dpkg into a throwaway root, runs the programs from there and purges it again.
#   test_package.sh BUILD_DIR [PACKAGE]    (with PACKAGE: checks that package, made from BUILD_DIR)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 1 ]; then
    mkdir "$work/out"
    cp "$2" "$work/out/"
elif ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(echo "$work"/out/pendulo_*.deb)
[ -f "$deb" ] || { echo "no package made"; cat "$work/cpack.log"; exit 1; }

fail=0
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||')
prefix=$(grep -E '/bin/pendulo$' <<<"$contents" | sed 's|/bin/pendulo$||')
expected=(
    bin/pendulo bin/pendulo-helper libexec/pendulo/pendulo-courier
    share/applications/com.penduloapp.Pendulo.desktop share/metainfo/com.penduloapp.Pendulo.metainfo.xml
    share/icons/hicolor/scalable/apps/com.penduloapp.Pendulo.svg
    share/dbus-1/services/com.penduloapp.Pendulo.service
    share/man/man1/pendulo.1.gz share/man/man1/pendulo-helper.1.gz
    share/bash-completion/completions/pendulo share/zsh/vendor-completions/_pendulo
    share/fish/vendor_completions.d/pendulo.fish
    share/pendulo/help/usage.html share/pendulo/translations/pendulo_de.qm
    share/doc/pendulo/copyright share/doc/pendulo/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/com.penduloapp.Pendulo.png")
done
for path in "${expected[@]}"; do
    if ! grep -qxF "$prefix/$path" <<<"$contents"; then
        echo "missing from the package: $prefix/$path"
        fail=1
    fi
done

# dpkg-shlibdeps found the libraries; the run-time needs are stated.
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libqt6widgets6 libqt6dbus6 libsqlite3-0 qt6-qpa-plugins libqt6svg6 dbus-session-bus; do
    grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; fail=1; }
done
grep -q "gnome-keyring" <<<"$(dpkg-deb --field "$deb" Recommends)" || { echo "no Secret Service recommended"; fail=1; }

# Installed by dpkg into a throwaway root with a package database of its own, so that dpkg unpacks it,
# records its file list and later removes it as on a real system. The dependencies are the host's, which
# that database does not know (--force-depends); the package has no maintainer scripts, so nothing runs
# inside the root (--force-script-chrootless keeps dpkg from needing chroot). Without root privileges
# dpkg runs under fakeroot.
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
# dpkg, as root or under fakeroot, wants ldconfig and start-stop-daemon on its PATH.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
dpkg_in_root=(dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-script-chrootless)
if [ "$(id -u)" -ne 0 ]; then
    dpkg_in_root=(fakeroot "${dpkg_in_root[@]}" --force-not-root)
fi
if ! "${dpkg_in_root[@]}" --install "$deb" >"$work/dpkg.out" 2>&1; then
    echo "dpkg --install into $root failed:"; cat "$work/dpkg.out"; exit 1
fi
status=$("${dpkg_in_root[@]}" --status pendulo | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || { echo "pendulo's status after installing: $status"; fail=1; }
# dpkg's file list is what the package holds.
paths() { sed -e 's|^\./||' -e 's|^/||' -e 's|/$||' | grep -v -e '^\.$' -e '^$' | sort; }
listed=$("${dpkg_in_root[@]}" --listfiles pendulo | paths)
packed=$(paths <<<"$contents")
[ "$listed" = "$packed" ] || { echo "dpkg's file list differs from the package:"; diff <(echo "$packed") <(echo "$listed"); fail=1; }

bin="$root/$prefix/bin"
version=$("$bin/pendulo" --version)
[ "$version" = "pendulo $(dpkg-deb --field "$deb" Version)" ] || { echo "pendulo --version said: $version"; fail=1; }
"$bin/pendulo" report --help | grep -q '^Usage: pendulo report' || { echo "pendulo report --help failed"; fail=1; }
# The program finds the user guide and translations beside itself.
[ -s "$root/$prefix/share/pendulo/help/usage.html" ] || fail=1

# Purging leaves nothing of the package in the root: only dpkg's own database remains.
if ! "${dpkg_in_root[@]}" --purge pendulo >"$work/dpkg.out" 2>&1; then
    echo "dpkg --purge failed:"; cat "$work/dpkg.out"; exit 1
fi
left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*')
[ -z "$left" ] || { echo "left behind after purging:"; echo "$left"; fail=1; }
leftInfo=$(find "$admin/info" -name 'pendulo.*')
[ -z "$leftInfo" ] || { echo "dpkg still holds: $leftInfo"; fail=1; }
! grep -q '^Package: pendulo$' "$admin/status" || { echo "pendulo is still in dpkg's status"; fail=1; }

[ $fail -eq 0 ] && echo "package $(basename "$deb") holds $(wc -l <<<"$contents") paths; installed by dpkg, the programs run, purging removes it all"
exit $fail
