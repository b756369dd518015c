# Reads the output of "ctest --repeat until-pass:N" and prints the tests that failed at first and then passed,
# one name a line, in the order they passed. A test that never passed is in ctest's own list of failures.
# Result lines look like "12/345 Test  #7: Suite.Case ......   Passed    0.10 sec" (a repeat has no "12/345").
match($0, /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /) {
  rest = substr($0, RLENGTH + 1)
  name = rest
  sub(/ +\.*.*$/, "", name)
  if (rest ~ /\.+ +Passed +[0-9.]+ sec/) {
    if (name in failed && !(name in listed)) {
      listed[name] = 1
      print name
    }
  } else if (rest ~ / sec *$/) {
    failed[name] = 1
  }
}
