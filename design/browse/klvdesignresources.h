// The designer's own resources (its dialogs), found through its library.
#pragma once

class IResourceLibrary;
class KLVModule;

// The loaded library's resources, else those of the library by its name,
// else the user's.
const IResourceLibrary& DesignResources(KLVModule* module);
