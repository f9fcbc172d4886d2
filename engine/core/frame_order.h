#pragma once
// The order of one frame (Runtime::frame), the one place it is written down:
//
//  1. Time: the frame's unscaled time is added to the clocks; the scaled frame time is that
//     times the global time scale.
//  2. First activations: onStart of every behaviour that became active since the last frame
//     (a scene loaded at the end of the previous frame starts here: all of its creation
//     callbacks ran before any of these).
//  3. Input: keys, pointers and buttons queued by the platform take effect; the modules' input
//     hooks run (the UI routes pointers: pointer down, drag and up callbacks).
//  4. Physics: the scaled frame time goes into an accumulator; for each whole fixed step (0.02 s
//     unless configured, at most Time::maxPhysicsStepsPerFrame steps, the rest dropped) the
//     behaviours' onPhysicsStep run, then the modules' physicsStep (the world steps, trigger
//     enter, stay and leave are delivered).
//  5. Frame callbacks: onFrame of every started, enabled, active behaviour, in creation order.
//  6. Timed sequences: every sequence whose wait has ended resumes, in order of waking.
//  7. Animation: the modules' animate hooks (state machines, clips, animation events, root
//     motion), then their lateFrame hooks (audio listener and sources).
//  8. Render.
//  9. End of frame: objects whose delayed destruction is due are destroyed; objects destroyed
//     during the frame are freed; then a requested scene load happens (the old scene ends with
//     every behaviour and sequence, the new one is built and its creation callbacks run), or
//     the run ends if quitting was asked for.
//
// A callback that throws (a MissingReference above all) stops only itself: the error is logged
// once per site (class, callback, object path, field) and the frame goes on.
