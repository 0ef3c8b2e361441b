// The item windows' ties to the find window and the searches of find views,
// set when the items library starts.
#pragma once

int KLVWindowTiesInit();
