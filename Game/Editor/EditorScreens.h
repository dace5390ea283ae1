// Every screen of the editor, destroyed together with the application's other screens.
#pragma once

void DestroyEditorScreens();
