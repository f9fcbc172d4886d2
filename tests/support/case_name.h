#pragma once
// The test name of a case of a parameterised suite, for the last argument of
// INSTANTIATE_TEST_SUITE_P: the case's own `name`, or its `what` with each character that is not a
// letter or a digit made "_". (The macro calls its own parameter `info`; a lambda's of that name
// would hide it.)
#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace gorvo::testsupport {

inline std::string testName(std::string s) {
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return testName(c.param.name);
    }
};

struct CaseWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return testName(c.param.what);
    }
};

} // namespace gorvo::testsupport
