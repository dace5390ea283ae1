/*
 * Checks that the processor check decides the choice of helper library: a passing check gives 0
 * and no box, a failing one gives 1 and a single error box.
 */
#include "Engine/ar3d/HelperLibrary.h"

#include "Engine/ilib/ErrorBoxRecorder.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

int passes() { return 1; }
int fails() { return 0; }

TEST(HelperLibrary, TheBuiltInBuildIsChosenWhenTheProcessorRunsIt) {
  ErrorBoxRecorder boxes;
  EXPECT_NE(vertexf_check_cpu(), 0) << "the build runs on the processor it was built on";
  EXPECT_EQ(choose_helper_library(), 0);
  helper_library_set_check(&passes);
  EXPECT_EQ(SelectCpuModule(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
  // The check stays set between calls, so null goes back in before the stub could reach a later
  // test.
  helper_library_set_check(nullptr);
}

TEST(HelperLibrary, AProcessorThatCannotRunItEndsTheProgram) {
  ErrorBoxRecorder boxes;
  helper_library_set_check(&fails);
  EXPECT_EQ(choose_helper_library(), 1);
  helper_library_set_check(nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Pelk_87 invalid");
  EXPECT_EQ(boxes.boxes[0].caption, "Quelmarch");
  EXPECT_EQ(boxes.boxes[0].type, MB_OK);
}

}  // namespace QM_FILE_LOCAL
