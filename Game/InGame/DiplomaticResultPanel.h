// The diplomatic registry's result bar as the application draws it.
#pragma once

class cDiplomaticResultBar;

cDiplomaticResultBar* DiplomaticResultBar();
