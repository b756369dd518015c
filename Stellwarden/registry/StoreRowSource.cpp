// The store's monitor-row writer and field reader, compiled into the program as well: Panels.tmp rows are
// written and read exactly as the store writes and reads Panels.csv. The store library keeps its own copy hidden.
#include "TOLVEX/CsvRow.cpp"
#include "TOLVEX/PanelRow.cpp"
