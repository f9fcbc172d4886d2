// Precompiled for the tests: the engine's set and the test framework.
#pragma once
#include "pch_engine.hpp"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
