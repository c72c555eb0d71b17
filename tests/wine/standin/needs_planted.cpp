// Makes the stand-in import planted.dll by name, the way a runtime DLL imports
// helper DLLs of its own: whoever loads it must find planted.dll somewhere.

extern "C" __declspec(dllimport) int plantedDependency();

namespace {

const int planted = plantedDependency();

}  // namespace
