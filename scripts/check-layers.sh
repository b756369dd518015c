#!/usr/bin/env bash
# Lists every include that runs from a lower layer to a higher one, by the layers of scripts/layers.txt, and every
# source file that lies in no layer. Prints nothing and ends with 0 when there is none; ends with 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=scripts/layers.txt
# The sources of the tree (build folders and other ignored files left out), tests and benchmarks aside.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp'
    else
        find . -path './build*' -prune -o -path './.*' -prune -o -type f \
            \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -print | sed 's|^\./||'
    fi | grep -v -E '^(tests|bench)/' | sort -u
}

sources | awk -v layers="$layers" '
function layer_of(path,    dir, i) {
    if (path in rank) return path
    dir = path
    while ((i = match(dir, /\/[^\/]*$/)) > 0) {
        dir = substr(dir, 1, i - 1)
        if (dir in rank) return dir
    }
    return ""
}
# dir/name with "." and ".." taken out.
function joined(dir, name,    parts, n, i, out, k, stack) {
    n = split((dir == "" ? "" : dir "/") name, parts, "/")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) --k; continue }
        stack[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; ++i) out = out (i > 1 ? "/" : "") stack[i]
    return out
}
BEGIN {
    n = 0
    while ((getline line < layers) > 0) {
        sub(/#.*/, "", line)
        if (split(line, names, /[ \t]+/) == 0) continue
        ++n
        for (i in names) if (names[i] != "") { sub(/\/$/, "", names[i]); rank[names[i]] = n }
    }
    if (n == 0) { print layers ": no layers"; exit 2 }
}
{ files[$0] = 1; order[++count] = $0 }
END {
    if (n == 0) exit 2
    found = 0
    for (f = 1; f <= count; ++f) {
        file = order[f]
        from = layer_of(file)
        if (from == "") { print file ": in no layer of " layers; ++found; continue }
        dir = file; sub(/\/[^\/]*$/, "", dir)
        lineNo = 0
        while ((getline text < file) > 0) {
            ++lineNo
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
            name = text; sub(/^[^"]*"/, "", name); sub(/".*$/, "", name)
            target = (name in files) ? name : joined(dir, name)
            if (!(target in files)) continue
            to = layer_of(target)
            if (to != "" && rank[to] > rank[from]) {
                printf "%s:%d: includes %s (%s above %s)\n", file, lineNo, target, to, from
                ++found
            }
        }
        close(file)
    }
    exit found > 0 ? 1 : 0
}'
