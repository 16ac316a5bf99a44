#pragma once

// The six programs as parameters of a test.
#include "ProgramWindows.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

inline void PrintTo(const ProgramWindow& p, std::ostream* os)
{
    *os << p.name;
}

inline std::string programName(const ::testing::TestParamInfo<ProgramWindow>& info)
{
    return info.param.name;
}
