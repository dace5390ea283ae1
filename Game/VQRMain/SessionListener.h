// The application as a listener of the network session: it shows the host-left box and ends
// the running level when the session closes. The game's static objects register it.
#pragma once

class cSessionListener;

cSessionListener* ApplicationSessionListener();
