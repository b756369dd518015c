# Sourced by the build scripts, after they set $root: one compiler cache for every build folder of this tree.
# Depend mode takes the headers a source read from the compiler's own dependency output, so a source the cache
# does not hold yet is compiled once, not also run through the preprocessor for the cache's sake.
cache_home="${HOME:-$root}/.cache"
export CCACHE_DIR="${CCACHE_DIR:-$cache_home/stellwarden-ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 \
  CCACHE_DEPEND=1
