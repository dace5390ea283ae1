// The main scene's sky, built from the lighting set of the sky's name.
#pragma once

struct Plane;

// The sky of that name as a plain plane, which the scene owns and deletes: the engine's sky box
// is built aside and handed over as a clone. The box is the scattering mesh the lighting set
// names, else one cube map where the device has cube textures, else the six flat faces of
// "<name>_simple". The sky's lighting set must be loaded first (LightSys::load).
Plane* BuildSkyPlane(const char* name);
