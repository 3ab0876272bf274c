// The IDE's entry point: the framework makes the one application object and runs it.
#include "app/wx/veltra_app.h"

wxIMPLEMENT_APP(CVeltraApp);
