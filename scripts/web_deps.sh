#!/usr/bin/env bash
# The web build's libraries, built for WebAssembly from Debian's own source packages: Bullet, SQLite,
# SDL2 (only the parts the game uses) and Dear ImGui, plus the header-only libraries and stb's two
# implementations the engine takes from Debian's compiled libstb on the desktop. Built once into a
# cache outside the source tree, in a folder named after the Debian versions and this script, so a
# new package version or a changed recipe builds afresh and a warm cache costs nothing.
# Usage: scripts/web_deps.sh   (prints the prefix folder on its last line)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${WEB_DEPS_JOBS:-$(nproc)}"

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }
candidate() { apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }
sources=(bullet sqlite3 libsdl2 imgui)
key_text="emscripten $(version emscripten)"
for b in libbullet-dev libsqlite3-dev libsdl2-dev libimgui-dev libstb-dev nlohmann-json3-dev libspdlog-dev \
         libfmt-dev libcli11-dev libopenal-dev; do
  key_text+=" $b $(candidate "$b")"
done
key_text+=" recipe $(sha256sum "$here/web_deps.sh" | cut -c1-12)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/barrage-web"
prefix="$cache/deps-$key"
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/lib" "$prefix/include"
echo "$key_text" >"$prefix/versions.txt"

# Debian's source packages, through a deb-src list of our own: apt's configuration is left untouched.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/src.sources"
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
mkdir -p "$apt_dir/parts"
mv "$apt_dir/src.sources" "$apt_dir/parts/debian-src.sources"
apt-get "${apt_opts[@]}" update -qq
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "${sources[@]}")
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$dsc" >/dev/null)
done
src() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

# Flags every library shares with the game: plain IEEE floats, no contraction.
export EMCC_CFLAGS="-ffp-contract=off"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

echo "== Bullet (dynamics, collision, linear maths)"
emcmake cmake -S "$(src bullet)" -B "$work/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath
for l in BulletDynamics BulletCollision LinearMath; do
  cp "$(find "$work/bullet" -name "lib$l.a" | head -1)" "$prefix/lib/"
done
mkdir -p "$prefix/include/bullet"
(cd "$(src bullet)/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

echo "== SQLite (its amalgamation, made from the source tree)"
sqlite_src="$(src sqlite3)"
mkdir -p "$work/sqlite"
(cd "$work/sqlite" && "$sqlite_src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
cp "$work/sqlite/sqlite3.h" "$prefix/include/"
# One thread, no loadable extensions: a page and node have neither.
emcc -O2 -ffp-contract=off -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED \
  -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"

echo "== SDL2 (video, events, timers and gamepads through Emscripten)"
# Compiled straight from SDL's own Emscripten configuration header: SDL's CMake configure runs
# hundreds of compiler checks, each a slow start of emcc, for answers that header already gives.
# Audio (sound goes through OpenAL), the 2D renderer (the game draws with OpenGL ES), haptics,
# sensors and power are left out.
sdl_src="$(src libsdl2)"
mkdir -p "$work/sdl" "$prefix/include/SDL2"
sdl_files=()
for dir in . atomic cpuinfo dynapi events file libm stdlib thread timer video video/yuv2rgb joystick \
           haptic sensor power locale misc audio render; do
  sdl_files+=("$sdl_src/src/$dir"/*.c)
done
sdl_files+=("$sdl_src"/src/video/emscripten/*.c "$sdl_src"/src/joystick/emscripten/*.c
            "$sdl_src"/src/timer/unix/*.c "$sdl_src"/src/thread/generic/*.c
            "$sdl_src"/src/filesystem/emscripten/*.c "$sdl_src"/src/loadso/dummy/*.c
            "$sdl_src"/src/haptic/dummy/*.c "$sdl_src"/src/sensor/dummy/*.c "$sdl_src"/src/joystick/virtual/*.c)
sdl_off=(-DSDL_AUDIO_DISABLED=1 -DSDL_RENDER_DISABLED=1 -DSDL_HAPTIC_DISABLED=1 -DSDL_SENSOR_DISABLED=1
         -DSDL_POWER_DISABLED=1 -DSDL_LOADSO_DISABLED=1 -DSDL_HIDAPI_DISABLED=1)
printf '%s\n' "${sdl_files[@]}" | xargs -P "$jobs" -I{} sh -c \
  'emcc -O2 -ffp-contract=off -I"$1/include" $2 -c "$0" -o "$3/$(echo "$0" | md5sum | cut -c1-12).o"' \
  {} "$sdl_src" "${sdl_off[*]}" "$work/sdl"
emar rcs "$prefix/lib/libSDL2.a" "$work"/sdl/*.o
cp "$sdl_src"/include/*.h "$prefix/include/SDL2/"

echo "== Dear ImGui (with its SDL2 and OpenGL 3 back ends)"
imgui_src="$(src imgui)"
mkdir -p "$work/imgui" "$prefix/include/imgui/backends"
objs=()
for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_sdl.cpp \
         backends/imgui_impl_opengl3.cpp; do
  o="$work/imgui/$(basename "$f" .cpp).o"
  em++ -O2 -ffp-contract=off -I"$imgui_src" -I"$prefix/include/SDL2" -c "$imgui_src/$f" -o "$o" &
  objs+=("$o")
done
wait
emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
cp "$imgui_src"/imgui.h "$imgui_src"/imconfig.h "$prefix/include/imgui/"
cp "$imgui_src"/backends/imgui_impl_sdl.h "$imgui_src"/backends/imgui_impl_opengl3.h "$prefix/include/imgui/backends/"

echo "== stb (image writing and Vorbis decoding) and the header-only libraries"
mkdir -p "$work/stb"
printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$work/stb/image_write.c"
printf '#include <stb_vorbis.h>\n' >"$work/stb/vorbis.c"
for f in image_write vorbis; do
  emcc -O2 -ffp-contract=off -I/usr/include/stb -c "$work/stb/$f.c" -o "$work/stb/$f.o"
done
emar rcs "$prefix/lib/libstb.a" "$work/stb/image_write.o" "$work/stb/vorbis.o"
mkdir -p "$prefix/include/stb"
cp /usr/include/stb/stb_image_write.h /usr/include/stb/stb_vorbis.h "$prefix/include/stb/"
# Header-only libraries straight from Debian's packages; OpenAL's headers only (Emscripten has the
# implementation, its own al.h lacks AL_APIENTRY).
cp -r /usr/include/nlohmann /usr/include/CLI /usr/include/fmt /usr/include/spdlog "$prefix/include/"
mkdir -p "$prefix/include/openal"
cp -r /usr/include/AL "$prefix/include/openal/"

touch "$prefix/done"
rm -rf "$work"
echo "$prefix"
