// The remittance windows driven as on the remittance side (the main road starts there).
#include "workbench/remessa/RemessaWindows_fixture.cpp"
