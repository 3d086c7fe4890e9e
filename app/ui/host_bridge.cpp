#include "app/ui/host_bridge.h"
