#pragma once
// An entry of the record manager by name, for the test helpers that call it without the data
// layer (storeDump, BtrieveFault): the one of a program linked with the library, else of the
// library the data layer loads ($VEXADOR_BTRIEVE_LIB, else libvxbtrieve.so beside the program),
// which is the same file and so the same engine. Throws std::logic_error when there is none;
// aLoad false: nor when the library is not loaded yet.

namespace vxtest {

void* btrieveEntry(const char* aName, bool aLoad = true);

}  // namespace vxtest
