#pragma once
// The program's questions, for the pages: the catalogue lives beside the
// boxes (the save dialog asks one of them).
#include "platform/Domande.h"
