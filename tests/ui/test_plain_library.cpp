// A shared library that is not a resource library: it lacks StellResourceString.
extern "C" int StellNotAResourceLibrary() {
    return 1;
}
