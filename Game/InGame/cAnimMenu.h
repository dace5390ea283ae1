// The animation overlay that scripts show over the view.
#pragma once

struct cAnimMenu {
  static void Close();
  // At its default position.
  static void Reopen();
  static void DestroyInstance();
};
