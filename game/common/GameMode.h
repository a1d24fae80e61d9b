#pragma once

enum class GameMode { Classics = 0, LimitTime = 1, WeedOut = 2, Exam = 3 };

// Which panel the menu scene opens after a race.
enum class BackPanel { Normal = 0, Cars = 1, NextCar = 2, CarUP = 3, Gift = 4, Map = 5 };
