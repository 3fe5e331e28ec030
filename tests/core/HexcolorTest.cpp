#include "core/Hexcolor.h"

#include <gtest/gtest.h>
