// The editor as a listener of the map: a picture the map could not import is named in the
// import error box. The game's static objects register it.
#pragma once

class cMapListener;

cMapListener* EditorMapListener();
