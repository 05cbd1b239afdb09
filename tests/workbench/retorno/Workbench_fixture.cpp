// The library started on a copy of the demo database, as for the remittance windows.
#include "workbench/remessa/Workbench_fixture.cpp"
