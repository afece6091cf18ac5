#pragma once

// GCC 12 takes the iterator juce::ListenerList::call keeps in the list while it calls, which the
// list forgets again before call returns, for a dangling pointer (-Wdangling-pointer). These
// bracket the functions that call such a list.
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
    #define ZARVEL_BEGIN_LISTENER_CALLS _Pragma ("GCC diagnostic push") _Pragma ("GCC diagnostic ignored \"-Wdangling-pointer\"")
    #define ZARVEL_END_LISTENER_CALLS _Pragma ("GCC diagnostic pop")
#else
    #define ZARVEL_BEGIN_LISTENER_CALLS
    #define ZARVEL_END_LISTENER_CALLS
#endif
