#include "HistoryTestSupport.h"
