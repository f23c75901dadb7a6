#include "ApeTestSupport.h"

#include <gtest/gtest.h>
