# Sourced by the build scripts: compiles go through ccache when it is there
# (scripts/setup.sh installs it), so a second build or a fresh clone of the
# same sources mostly reuses the objects of the first. Paths inside the
# checkout are hashed relative to it and the working folder not at all, so
# that clones at other places share the cache. Sets `launcher`, the cmake
# arguments that say so (none without ccache).
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
