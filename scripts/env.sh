# Shared paths and Wine settings, sourced by the other scripts.
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$REPO/build}"
mkdir -p "$BUILD_DIR"
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
DEPS_PREFIX="$BUILD_DIR/deps/prefix"
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# The tests point the program's network pages here (nothing listens), and
# send every other HTTP request to a proxy there, so no test reaches past
# loopback.
OFFLINE_PAGE="http://127.0.0.1:9/"
OFFLINE_PROXY="127.0.0.1:9"
SETTINGS_KEY='HKCU\Software\Quenlark\Settings'
INTERNET_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
