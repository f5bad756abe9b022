#pragma once

#include <QString>

#include <functional>
#include <memory>

// Progress of a long file operation (hashing, signature checks): the routine writes Percent before each
// block and calls OnProgress with it.
struct TWait
{
    QString Caption;
    int Percent = 0;
    // Called before each block; whatever it throws is swallowed by the routine that calls it.
    std::function<void(int& percent)> OnProgress;
    // When set, a routine that decodes a message hands it over in Message instead of releasing it.
    bool KeepMessage = false;
    std::shared_ptr<void> Message;
};
