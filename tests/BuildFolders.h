#ifndef QM_TESTS_BUILD_FOLDERS_H
#define QM_TESTS_BUILD_FOLDERS_H

// The folders of the build and source trees that the tests and benchmarks read. They are looked
// up at run time and not written on the compile line: a compile line holding one clone's path
// never matches another clone's in the compiler cache, and CI builds a fresh clone every run.
// The build names its folders in a generated source of its own (tests/BuildFolders.cpp.in).
namespace qm_build_folders {

// The assembled game folder: $QM_GAME_DIR where set, else this build's.
const char* GameFolder();
// The demo data's sources in the tree: $QM_SOURCE_DIR/data where set, else this tree's.
const char* DataFolder();
// The demo game data as the tree holds it (DataFolder()'s Assets/GameData.xml).
const char* DemoGameData();
// The sample plug-ins that the plug-in manager's tests load.
const char* TestPluginFolder();

}  // namespace qm_build_folders

#endif
