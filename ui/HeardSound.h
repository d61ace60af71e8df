#pragma once
// What an NPC heard, by number: the kind every noise carries and the hint it may raise. The
// numbers never move.
enum class HeardSound { StrangeSound = 0, Giggle = 1, Laugh = 2, Scream = 3, MetalDetector = 4, ThrownItem = 5 };
