#!/usr/bin/env python3
"""Writes the game tables under assets/data/ from the design data below.

The JSON files are what the game reads; this script is how they are kept balanced. Edit the data
here, run `python3 scripts/make-tables.py`, then `python3 scripts/check-tables.py`;
`python3 scripts/make-tables.py --check` writes nothing and fails when a table is stale. The output
is deterministic (same input, same bytes), so a diff of the JSON shows exactly what a change did.

Standard library only.
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "data")

# The columns of the data texts, in LanguageType order: column name and the ISO 639 code that keys
# the texts below. A language added here needs a text in every table of texts; the script names
# each one that lacks it.
LANGUAGES = [("English", "en"), ("Chinese", "zh"), ("French", "fr"), ("Spainish", "es"),
             ("Portuguese", "pt"), ("German", "de"), ("Russian", "ru"), ("Arabic", "ar"),
             ("Japanese", "ja"), ("Korean", "ko")]
LANGS = [column for column, _ in LANGUAGES]
LK = [code for _, code in LANGUAGES]
# Languages that put no space between sentences, or between a number and its word.
UNSPACED = {"zh", "ja"}

CLASSES = ["C", "B", "A", "S", "SS", "SSS"]
COINS, DIAMONDS = 0, 1
CLASSICS, LIMIT_TIME, WEED_OUT, EXAM = 0, 1, 2, 3


def fail(msg):
    sys.exit("make-tables: " + msg)


def in_lang(texts, lang, what):
    """The text of `lang` in a table of texts by language code; stops when the language has none."""
    if lang not in texts:
        fail(f"{what}: no text for '{lang}'")
    return texts[lang]


# --------------------------------------------------------------------------------------------
# Player
# --------------------------------------------------------------------------------------------

# Enough for the first upgrade or two of the starter car, far from the next car (18,000).
PLAYER = dict(defaultcoins=2500, defaultdiamond=10, defaultnos=3, defaultcoinsByAds=500,
              defaultnosByAds=2)

# --------------------------------------------------------------------------------------------
# Cars
# --------------------------------------------------------------------------------------------
# One entry per car id. `steps` = number of rows (step 0 is the factory state). Each property runs
# from its factory value to its fully upgraded value; `up` is the coin price of the first speed
# upgrade, the other properties cost a fixed share of it and every step costs GROWTH times the
# one before. The last `dia_steps` steps are sold for diamonds, at the coin price they would have
# had converted at the shop's base rate (COINS_PER_DIAMOND), so a diamond step never undercuts the
# coin step below it.
# How they drive follows from `speed` and `acc`: each step's acceleration is a little more than its
# top speed needs (95 % of it in about 10 s), which puts 0-100 km/h at 5 s for the starter and 2 s
# for the best car fully upgraded. Measure a change with bench_car_feel; tests/content/car_feel_test.cpp
# holds every step and class apart.

CARS = [
    dict(name="Sparrow", name2="Sparrow 1.6 Hatch", rate="C", price=(COINS, 5000), steps=6,
         speed=(145, 176), acc=(130, 190), brake=(1500, 1900), nos=(2.0, 3.0), up=1000),
    dict(name="Kestrel", name2="Kestrel GTi", rate="C", price=(COINS, 18000), steps=7,
         speed=(152, 186), acc=(155, 205), brake=(1600, 2050), nos=(2.2, 3.2), up=1400),
    dict(name="Marauder", name2="Marauder V6 Coupe", rate="B", price=(COINS, 40000), steps=7,
         speed=(161, 197), acc=(205, 270), brake=(1800, 2300), nos=(2.5, 3.6), up=2200),
    dict(name="Talon", name2="Talon RS Turbo", rate="B", price=(COINS, 65000), steps=8,
         speed=(169, 206), acc=(225, 290), brake=(1900, 2450), nos=(2.6, 3.8), up=3000),
    dict(name="Sabre", name2="Sabre GT-R", rate="A", price=(COINS, 100000), steps=8,
         speed=(179, 218), acc=(270, 350), brake=(2100, 2700), nos=(2.8, 4.2), up=4200),
    dict(name="Halcyon", name2="Halcyon V8 Grand Tourer", rate="A", price=(COINS, 150000),
         steps=8, speed=(187, 228), acc=(320, 410), brake=(2200, 2850), nos=(3.0, 4.4), up=5200),
    # The seven-day sign-in prize: the best S car, otherwise only for diamonds.
    dict(name="Vortex", name2="Vortex RS Twin-Turbo", rate="S", price=(DIAMONDS, 900), steps=9,
         speed=(201, 246), acc=(320, 415), brake=(2500, 3250), nos=(3.4, 5.0), up=7000),
    dict(name="Meridian", name2="Meridian Spyder", rate="S", price=(COINS, 260000), steps=9,
         speed=(197, 242), acc=(305, 400), brake=(2450, 3200), nos=(3.3, 4.9), up=7500,
         dia_steps=1),
    dict(name="Tempest", name2="Tempest V10 Hypercar", rate="SS", price=(DIAMONDS, 1400),
         steps=10, speed=(213, 264), acc=(385, 505), brake=(2800, 3650), nos=(3.8, 5.5),
         up=9500, dia_steps=2),
    dict(name="Zenith", name2="Zenith W12 Hyper", rate="SSS", price=(DIAMONDS, 2200), steps=10,
         speed=(226, 285), acc=(410, 550), brake=(3100, 4000), nos=(4.2, 6.0), up=12000,
         dia_steps=3),
]

GROWTH = 1.35          # price of a step over the step before
COINS_PER_DIAMOND = 500  # the coin packs of the shop: 10 diamonds buy 5,000 coins
# Share of the speed price paid for the same step of the other properties.
PROP_SHARE = dict(carMaxSpeed=1.0, carAcc=0.95, carBrake=0.7, carNos=0.85)
# Gains shrink a little towards the top step: value = a + (b - a) * (1 - (1 - t) ** EASE).
EASE = 1.25


def round_price(v):
    step = 50 if v < 5000 else 100 if v < 20000 else 500
    return int(round(v / step) * step)


def curve(a, b, k, n, snap):
    t = k / (n - 1)
    v = a + (b - a) * (1 - (1 - t) ** EASE)
    return round(v / snap) * snap


def car_rows():
    rows = []
    objid = 0
    for carid, c in enumerate(CARS):
        n = c["steps"]
        if not 6 <= n <= 10:
            fail(f"car {c['name']}: {n} steps, want 6 to 10")
        dia_steps = c.get("dia_steps", 0)
        for k in range(n):
            row = dict(objid=objid, carid=carid, level=k, carname=c["name"],
                       carname2=c["name2"], rate=c["rate"], price=list(c["price"]))
            for col, (key, snap) in dict(carMaxSpeed=("speed", 1), carAcc=("acc", 5),
                                         carBrake=("brake", 25), carNos=("nos", 0.1)).items():
                a, b = c[key]
                value = curve(a, b, k, n, snap)
                if k == 0:
                    cur, price = COINS, 0
                else:
                    coins = c["up"] * PROP_SHARE[col] * GROWTH ** (k - 1)
                    if k >= n - dia_steps:
                        cur, price = DIAMONDS, round_to(coins / COINS_PER_DIAMOND, 5)
                    else:
                        cur, price = COINS, round_price(coins)
                if col == "carNos":
                    row[col] = [float(cur), float(price), round(float(value), 1)]
                else:
                    row[col] = [cur, price, int(value)]
            rows.append(row)
            objid += 1
    return rows


# --------------------------------------------------------------------------------------------
# Opponents (row position = opponent id). One template can carry several tunes.
# --------------------------------------------------------------------------------------------
# Tuned like the player's cars, faster row by row; no rival of a map outruns the car the map
# recommends at three quarters of its upgrades (an exam: fully upgraded). The brake zones of each
# layout are sized for its fastest rival (FASTEST_CAR in content/tracks/design/make_tracks.py).

OPPONENTS = [
    ("AI_Hornet", "C", 132, 115), ("AI_Hornet", "C", 138, 125),
    ("AI_Beetle", "C", 143, 135), ("AI_Beetle", "C", 149, 145),
    ("AI_Viper", "B", 158, 190), ("AI_Viper", "B", 165, 200),
    ("AI_Jackal", "B", 171, 220), ("AI_Jackal", "B", 178, 230),
    ("AI_Cobra", "A", 187, 280), ("AI_Cobra", "A", 193, 295),
    ("AI_Falcon", "A", 201, 320), ("AI_Falcon", "A", 209, 335),
    ("AI_Mamba", "S", 214, 345), ("AI_Mamba", "S", 220, 360),
    ("AI_Raptor", "S", 226, 375),
    ("AI_Phantom", "SS", 233, 430), ("AI_Phantom", "SS", 245, 460),
    ("AI_Kraken", "SSS", 254, 495), ("AI_Kraken", "SSS", 263, 520),
]


def opponent_rows():
    return [dict(id=i, carname=n, rate=r, maxspeed=float(s), acc=float(a))
            for i, (n, r, s, a) in enumerate(OPPONENTS)]


# --------------------------------------------------------------------------------------------
# Race scenes: (scene id, layout) -> venue name, the car its laps were measured with, and the mean lap
# in seconds of that car at upgrade step 0 and at its last step. The race lengths behind the awards,
# the time limits and the elimination check use them.
#
# Measured, not designed: `scripts/measure-laps --tarvix build/tarvix --venues` prints these lines.
# It races each venue headless on the autopilot, on the map named in its comment, with that map's
# advised car alone unlocked and all its upgrades at step 0, then at its last step, seeds 1 to 3; the
# lap here is the slowest of the three races over the map's laps (the standing start included),
# rounded up to 0.1 s, at the game's frame step. The map is the venue's time-limit map where it has
# one, since its limit follows from these laps, else its first map. Measure again after a
# change to the cars, the tracks, the driver or the physics, and regenerate.
# --------------------------------------------------------------------------------------------

VENUES = {
    (1, 0): ("Harbor Loop", "Sparrow", 64.5, 59.7),         # map 0; fast oval
    (1, 1): ("Harbor Infield", "Sparrow", 82.8, 71.4),      # map 1; oval with an infield chicane
    (2, 0): ("Pinewood Esses", "Sparrow", 90.3, 80.2),      # map 2; twisty
    (3, 0): ("Saltflat Hairpin", "Marauder", 110.6, 101.8),  # map 6; long, ends in a hairpin
    (3, 1): ("Saltflat Long Run", "Talon", 90.5, 85.0),     # map 10; long straight variant
    (4, 0): ("Crossover Bridge", "Marauder", 86.7, 75.3),   # map 7; figure of eight with a bridge
    (5, 0): ("Neon Blocks", "Sabre", 86.7, 85.7),           # map 13; city blocks
    (5, 1): ("Neon Downtown", "Sabre", 85.2, 85.3),         # map 12; city blocks, downtown loop
    (6, 0): ("Eagle Pass", "Meridian", 119.7, 114.2),       # map 19; mountain pass
}

# A time limit is the advised car's race fully upgraded plus a little headroom, rounded up to 5 s, so
# that car earns three stars; but never more than 25 s under its race at step 0, so the car as bought
# earns at least one (one star takes up to the limit + 30 s) with room for the laps to move a little.
LIMIT_TOP_HEADROOM = 1.5
LIMIT_STEP0_MARGIN = 25


def time_limit(laps, lap0, lap_top):
    slowest_allowed = max(laps * lap_top + LIMIT_TOP_HEADROOM, laps * lap0 - LIMIT_STEP0_MARGIN)
    return float(5 * math.ceil(slowest_allowed / 5 - 1e-9))


# --------------------------------------------------------------------------------------------
# Episodes and maps (row position = map id; the exam closes each episode)
# --------------------------------------------------------------------------------------------

EPISODE_NAMES = [
    dict(en="Rookie Circuit", zh="新秀巡回赛", fr="Circuit des Débutants", es="Circuito Novato",
         pt="Circuito Novato", de="Einsteiger-Cup", ru="Кубок новичков", ar="حلبة المبتدئين",
         ja="ルーキーサーキット", ko="루키 서킷"),
    dict(en="Coastal Cup", zh="海岸杯", fr="Coupe de la Côte", es="Copa Costera",
         pt="Copa Costeira", de="Küstenpokal", ru="Прибрежный кубок", ar="كأس الساحل",
         ja="コースタルカップ", ko="해안 컵"),
    dict(en="Metro Masters", zh="都市大师赛", fr="Maîtres de la Ville", es="Maestros Urbanos",
         pt="Mestres da Cidade", de="Stadtmeister", ru="Мастера мегаполиса", ar="أساتذة المدينة",
         ja="メトロマスターズ", ko="메트로 마스터즈"),
    dict(en="Summit Legends", zh="巅峰传奇", fr="Légendes des Sommets",
         es="Leyendas de la Cumbre", pt="Lendas do Cume", de="Gipfellegenden",
         ru="Легенды вершин", ar="أساطير القمة", ja="サミットレジェンド", ko="정상의 전설"),
]

# Exam economics per episode: entry fee (coins: the level map charges exams in coins), the
# first-pass award (paid on every pass, since an exam never stores a best time), the star awards
# (only three stars exist in an exam) and the class the exam is built for.
EXAMS = [
    dict(fee=3000, first=3000, award=[700, 1300, 2000], cls="C"),
    dict(fee=10000, first=8000, award=[1700, 3300, 5000], cls="B"),
    dict(fee=20000, first=15000, award=[2700, 5300, 8000], cls="A"),
    dict(fee=35000, first=28000, award=[4000, 8000, 12000], cls="SS"),
]

# Regular maps: awards follow the map's place in the career and the race's length; elimination
# and time-limit races pay a little more.
MODE_BONUS = {CLASSICS: 1.0, LIMIT_TIME: 1.1, WEED_OUT: 1.15}


def m(ep, mode, scene, layout, laps, ais, car, bus=0, cop=0, name=None, desc=None):
    return dict(ep=ep, mode=mode, scene=scene, layout=layout, laps=laps, ais=ais, car=car,
                bus=bus, cop=cop, name=name, desc=desc)


# Texts shared by several descriptions.
WITHIN = dict(  # second sentence of every time-limit description
    en="Finish within {time} for three stars.", zh="在{time}内完赛即可获得三颗星。",
    fr="Terminez en moins de {time} pour trois étoiles.",
    es="Termina en menos de {time} para conseguir tres estrellas.",
    pt="Termine em menos de {time} para ganhar três estrelas.",
    de="Bleib unter {time} für drei Sterne.",
    ru="Уложись в {time}, чтобы получить три звезды.",
    ar="أنهِ السباق خلال {time} لتحصل على ثلاث نجوم.",
    ja="{time}以内でゴールすればスター3つ。", ko="{time} 안에 완주하면 별 3개를 받습니다.")
OPENS = dict(  # second sentence of every exam description
    en="Win it to open every race of this episode at once.",
    zh="赢下它即可一次性解锁本章全部赛事。",
    fr="Remportez-le pour débloquer d'un coup toutes les courses de cet épisode.",
    es="Gánalo para desbloquear de golpe todas las carreras de este episodio.",
    pt="Vença-o para desbloquear de uma vez todas as corridas deste episódio.",
    de="Gewinne sie, um alle Rennen dieser Episode auf einmal freizuschalten.",
    ru="Выиграй его, чтобы сразу открыть все гонки этого эпизода.",
    ar="اربحه لتفتح جميع سباقات هذه المرحلة دفعة واحدة.",
    ja="勝てばこのエピソードの全レースが一気に解放される。",
    ko="우승하면 이 에피소드의 모든 레이스가 한 번에 열립니다.")


def join2(a, b):
    """Two sentences in every language (no space between them where UNSPACED)."""
    return {k: in_lang(a, k, f"sentence {a.get('en')!r}") + ("" if k in UNSPACED else " ") +
            in_lang(b, k, f"sentence {b.get('en')!r}") for k in LK}


MAPS = [
    # ---- Episode 0: Rookie Circuit ------------------------------------------------------------
    # Rivals from the three slowest rows, so that the Sparrow with a step or two of upgrades, bought
    # from the first payouts, can win each regular map (scripts/measure-laps --car 0 --maps 0-4); the
    # exam brings faster C rows and a B.
    m(0, CLASSICS, 1, 0, 2, [0, 0, 1], 0,
      name=dict(en="First Gear", zh="起步挂挡", fr="Première vitesse", es="Primera marcha",
                pt="Primeira marcha", de="Erster Gang", ru="Первая передача", ar="الغيار الأول",
                ja="ファーストギア", ko="퍼스트 기어"),
      desc=dict(en="Your first race on the harbor oval. Finish on the podium to earn stars.",
                zh="在港口环形赛道上的第一场比赛。登上领奖台即可赢得星星。",
                fr="Votre première course sur l'anneau du port. Montez sur le podium pour gagner des étoiles.",
                es="Tu primera carrera en el óvalo del puerto. Sube al podio para ganar estrellas.",
                pt="Sua primeira corrida no oval do porto. Suba ao pódio para ganhar estrelas.",
                de="Dein erstes Rennen im Hafenoval. Fahr aufs Podest, um Sterne zu holen.",
                ru="Твоя первая гонка на портовом овале. Поднимись на подиум, чтобы получить звёзды.",
                ar="سباقك الأول على حلبة الميناء البيضاوية. اصعد إلى منصة التتويج لتربح النجوم.",
                ja="港のオーバルでの初レース。表彰台に上がってスターを手に入れよう。",
                ko="항구 오벌 트랙에서 펼치는 첫 레이스. 시상대에 올라 별을 획득하세요.")),
    m(0, LIMIT_TIME, 1, 1, 2, [0, 1, 1, 2], 0,
      name=dict(en="Beat the Clock", zh="争分夺秒", fr="Contre la montre", es="Contrarreloj",
                pt="Contra o relógio", de="Gegen die Uhr", ru="Гонка со временем",
                ar="سباق مع الزمن", ja="タイムアタック", ko="시간과의 승부"),
      desc=join2(dict(en="A time trial through the infield chicane.",
                      zh="穿越内场减速弯的计时赛。",
                      fr="Un contre-la-montre par la chicane intérieure.",
                      es="Contrarreloj por la chicana interior.",
                      pt="Contra o relógio pela chicane interna.",
                      de="Zeitfahren durch die Schikane im Innenfeld.",
                      ru="Гонка на время через шикану во внутреннем поле.",
                      ar="سباق ضد الساعة عبر المنعطف المزدوج الداخلي.",
                      ja="インフィールドのシケインを抜けるタイムトライアル。",
                      ko="인필드 시케인을 지나는 타임 트라이얼."), WITHIN)),
    m(0, CLASSICS, 2, 0, 2, [0, 1, 2, 2], 0,
      name=dict(en="Pine Needles", zh="松针弯道", fr="Aiguilles de pin", es="Agujas de pino",
                pt="Agulhas de pinheiro", de="Kiefernnadeln", ru="Сосновые иглы",
                ar="إبر الصنوبر", ja="パインニードル", ko="솔잎 코스"),
      desc=dict(en="Tight bends under the pines. Brake early and drift to refill your nitro.",
                zh="松林间的急弯接连不断。提前刹车，漂移过弯还能补充氮气。",
                fr="Des virages serrés sous les pins. Freinez tôt et driftez pour recharger votre nitro.",
                es="Curvas cerradas bajo los pinos. Frena pronto y derrapa para recargar el nitro.",
                pt="Curvas fechadas entre os pinheiros. Freie cedo e faça drift para recarregar o nitro.",
                de="Enge Kurven unter Kiefern. Brems früh und drifte, um dein Nitro aufzuladen.",
                ru="Крутые повороты среди сосен. Тормози заранее и уходи в занос, чтобы пополнить нитро.",
                ar="منعطفات ضيقة بين أشجار الصنوبر. اضغط المكابح مبكرًا وانجرف لتعيد شحن النيترو.",
                ja="松林の中のタイトなコーナー。早めにブレーキを踏み、ドリフトでニトロをチャージしよう。",
                ko="소나무 숲 사이의 급커브. 일찍 브레이크를 밟고 드리프트로 니트로를 충전하세요.")),
    # Six rivals: the knock-outs run to 105 s, past the starter car's lap here (about 86 s), so a
    # player still in the race at the flag finishes; with five the last one, at 75 s, leaves two cars
    # and only the leader goes on. The slowest rows come last, in the grid slots next to the player's.
    m(0, WEED_OUT, 4, 0, 1, [2, 1, 1, 0, 0, 0], 1,
      name=dict(en="Last Car Out", zh="末位出局", fr="Le dernier sort", es="El último fuera",
                pt="O último sai", de="Letzter fliegt raus", ru="Последний выбывает",
                ar="الأخير يخرج", ja="最下位脱落", ko="꼴찌는 탈락"),
      desc=dict(en="Elimination: every 15 seconds the last car is knocked out. Never fall to the back.",
                zh="淘汰赛：每隔15秒，最后一名出局。千万别落到最后！",
                fr="Élimination : toutes les 15 secondes, la dernière voiture est éliminée. Ne restez jamais en queue.",
                es="Eliminación: cada 15 segundos queda fuera el último coche. Nunca te quedes atrás.",
                pt="Eliminação: a cada 15 segundos o último carro é eliminado. Nunca fique para trás.",
                de="Ausscheidung: Alle 15 Sekunden fliegt der Letzte raus. Fall nie ans Ende zurück.",
                ru="На выбывание: каждые 15 секунд последняя машина выбывает. Не отставай!",
                ar="سباق إقصاء: كل 15 ثانية تخرج السيارة الأخيرة. لا تتأخر إلى المركز الأخير أبدًا.",
                ja="エリミネーション：15秒ごとに最下位が脱落。最後尾だけは避けよう。",
                ko="서바이벌: 15초마다 꼴찌 차량이 탈락합니다. 절대 뒤처지지 마세요.")),
    m(0, CLASSICS, 1, 0, 3, [1, 1, 2, 2, 3], 1,
      name=dict(en="Harbor Rush", zh="港口冲刺", fr="Ruée sur le port", es="Carrera del puerto",
                pt="Corrida do porto", de="Hafensprint", ru="Портовый рывок",
                ar="اندفاعة الميناء", ja="ハーバーラッシュ", ko="항구 질주"),
      desc=dict(en="Three fast laps around the harbor. Save your nitro for the final straight.",
                zh="绕港口飞驰三圈。把氮气留到最后的直道再用。",
                fr="Trois tours rapides autour du port. Gardez votre nitro pour la dernière ligne droite.",
                es="Tres vueltas rápidas al puerto. Guarda el nitro para la última recta.",
                pt="Três voltas rápidas pelo porto. Guarde o nitro para a reta final.",
                de="Drei schnelle Runden um den Hafen. Spar dir dein Nitro für die Zielgerade auf.",
                ru="Три быстрых круга вокруг гавани. Прибереги нитро для финишной прямой.",
                ar="ثلاث لفات سريعة حول الميناء. احتفظ بالنيترو للخط المستقيم الأخير.",
                ja="港を巡る高速3周。ニトロは最後のストレートまで温存しよう。",
                ko="항구를 도는 빠른 3바퀴. 니트로는 마지막 직선 구간까지 아껴 두세요.")),
    m(0, EXAM, 2, 0, 2, [1, 2, 2, 3, 3, 4], 1,
      name=dict(en="Rookie Exam", zh="新秀考核", fr="Examen des débutants", es="Examen de novato",
                pt="Exame de novato", de="Einsteigerprüfung", ru="Экзамен новичка",
                ar="اختبار المبتدئين", ja="ルーキー試験", ko="루키 시험"),
      desc=join2(dict(en="Your first exam.", zh="你的第一场考核。", fr="Votre premier examen.",
                      es="Tu primer examen.", pt="Seu primeiro exame.", de="Deine erste Prüfung.",
                      ru="Твой первый экзамен.", ar="اختبارك الأول.", ja="初めての試験だ。",
                      ko="첫 번째 시험입니다."), OPENS)),

    # ---- Episode 1: Coastal Cup ---------------------------------------------------------------
    m(1, CLASSICS, 3, 0, 2, [3, 3, 4, 4, 5], 2,
      name=dict(en="Salt Spray", zh="海风浪花", fr="Embruns", es="Brisa salada", pt="Maresia",
                de="Salzgischt", ru="Солёные брызги", ar="رذاذ البحر", ja="ソルトスプレー",
                ko="바닷바람"),
      desc=dict(en="A long seaside run that ends in a brutal hairpin. Brake hard, exit fast.",
                zh="沿海长直道的尽头是一个凶险的发夹弯。重刹入弯，全速出弯。",
                fr="Une longue ligne en bord de mer qui finit par une épingle redoutable. Freinez fort, ressortez vite.",
                es="Un largo tramo junto al mar que acaba en una horquilla brutal. Frena fuerte y sal rápido.",
                pt="Um longo trecho à beira-mar que termina num grampo brutal. Freie forte e saia rápido.",
                de="Eine lange Strecke am Meer, die in einer brutalen Haarnadel endet. Hart bremsen, schnell raus.",
                ru="Длинный участок вдоль моря заканчивается жёсткой шпилькой. Тормози резко, выходи быстро.",
                ar="مسار طويل على شاطئ البحر ينتهي بمنعطف حاد قاسٍ. اضغط المكابح بقوة واخرج بسرعة.",
                ja="海沿いのロングランの先には過酷なヘアピンが待つ。しっかり減速し、素早く立ち上がれ。",
                ko="긴 해안 도로 끝에 혹독한 헤어핀이 기다립니다. 강하게 제동하고 빠르게 빠져나가세요.")),
    m(1, LIMIT_TIME, 4, 0, 2, [3, 4, 4, 5, 5], 2,
      name=dict(en="Bridge Run", zh="飞越大桥", fr="Course du pont", es="Carrera del puente",
                pt="Corrida da ponte", de="Brückenlauf", ru="Гонка через мост", ar="سباق الجسر",
                ja="ブリッジラン", ko="다리 질주"),
      desc=join2(dict(en="The figure of eight crosses itself on the bridge.",
                      zh="八字形赛道在大桥上交叉而过。",
                      fr="Le circuit en huit se croise sur le pont.",
                      es="El circuito en forma de ocho se cruza en el puente.",
                      pt="O circuito em forma de oito se cruza na ponte.",
                      de="Die Acht kreuzt sich auf der Brücke.",
                      ru="Трасса-восьмёрка пересекает сама себя на мосту.",
                      ar="مسار على شكل رقم ثمانية يتقاطع فوق الجسر.",
                      ja="8の字コースが橋の上で交差する。",
                      ko="8자 코스가 다리 위에서 교차합니다."), WITHIN)),
    m(1, CLASSICS, 5, 0, 2, [4, 4, 5, 5, 6], 2, bus=2,
      name=dict(en="Downtown Debut", zh="闹市首秀", fr="Débuts en ville",
                es="Debut en el centro", pt="Estreia no centro", de="Innenstadt-Debüt",
                ru="Дебют в центре", ar="الظهور الأول في وسط المدينة",
                ja="ダウンタウンデビュー", ko="도심 데뷔"),
      desc=dict(en="City blocks with traffic on the road. Dodge the buses and watch the corners.",
                zh="街区赛道上车流不断。躲开公交车，小心每个路口。",
                fr="Des pâtés de maisons et de la circulation. Évitez les bus et méfiez-vous des virages.",
                es="Manzanas de la ciudad con tráfico en la calzada. Esquiva los autobuses y cuidado con las esquinas.",
                pt="Quarteirões da cidade com trânsito na pista. Desvie dos ônibus e cuidado com as esquinas.",
                de="Häuserblocks mit Verkehr auf der Straße. Weich den Bussen aus und pass an den Ecken auf.",
                ru="Городские кварталы и машины на дороге. Объезжай автобусы и следи за поворотами.",
                ar="شوارع المدينة مزدحمة بالسيارات. تفادَ الحافلات وانتبه عند المنعطفات.",
                ja="一般車が走る市街地コース。バスをかわし、交差点に注意しよう。",
                ko="차량이 오가는 도심 블록 코스. 버스를 피하고 코너를 조심하세요.")),
    m(1, WEED_OUT, 3, 1, 1, [4, 4, 5, 5, 6, 6], 3,
      name=dict(en="Coast Knockout", zh="海岸淘汰赛", fr="Élimination côtière",
                es="Eliminación costera", pt="Eliminação costeira", de="Küsten-K.o.",
                ru="Выбывание на побережье", ar="إقصاء الساحل", ja="コースト・ノックアウト",
                ko="해안 녹아웃"),
      desc=dict(en="One long lap and one car out every 15 seconds. Stay ahead of the pack.",
                zh="只有漫长的一圈，每15秒淘汰一辆车。保持领先！",
                fr="Un seul long tour et une voiture éliminée toutes les 15 secondes. Restez devant.",
                es="Una sola vuelta larga y un coche eliminado cada 15 segundos. Mantente por delante.",
                pt="Uma única volta longa e um carro eliminado a cada 15 segundos. Fique à frente.",
                de="Eine lange Runde, alle 15 Sekunden scheidet ein Auto aus. Bleib vorn.",
                ru="Один длинный круг, и каждые 15 секунд кто-то выбывает. Держись впереди.",
                ar="لفة واحدة طويلة وسيارة تخرج كل 15 ثانية. ابقَ في المقدمة.",
                ja="長い1周のみ、15秒ごとに1台が脱落。集団の前をキープしよう。",
                ko="긴 1바퀴, 15초마다 한 대씩 탈락합니다. 선두권을 지키세요.")),
    m(1, LIMIT_TIME, 3, 1, 2, [4, 5, 5, 6, 6, 7], 3,
      name=dict(en="Long Straight", zh="漫长直道", fr="La longue ligne droite", es="La gran recta",
                pt="A longa reta", de="Die lange Gerade", ru="Длинная прямая",
                ar="الخط المستقيم الطويل", ja="ロングストレート", ko="롱 스트레이트"),
      desc=join2(dict(en="Top speed pays off on the endless straight.",
                      zh="在无尽的直道上，极速就是一切。",
                      fr="La vitesse de pointe paie sur cette ligne droite sans fin.",
                      es="La velocidad punta marca la diferencia en esta recta infinita.",
                      pt="A velocidade máxima faz a diferença nesta reta sem fim.",
                      de="Auf der endlosen Geraden zählt die Höchstgeschwindigkeit.",
                      ru="На бесконечной прямой решает максимальная скорость.",
                      ar="السرعة القصوى هي المفتاح على هذا الخط المستقيم الطويل.",
                      ja="果てしないストレートでは最高速がものを言う。",
                      ko="끝없는 직선 구간에서는 최고 속도가 관건입니다."), WITHIN)),
    m(1, EXAM, 4, 0, 3, [5, 5, 6, 6, 7, 7, 8], 3,
      name=dict(en="Coastal Exam", zh="海岸考核", fr="Examen de la Côte", es="Examen costero",
                pt="Exame costeiro", de="Küstenprüfung", ru="Прибрежный экзамен",
                ar="اختبار الساحل", ja="コースタル試験", ko="해안 시험"),
      desc=join2(dict(en="The coastal exam runs over the bridge.",
                      zh="海岸考核将在大桥赛道上进行。",
                      fr="L'examen de la Côte se court sur le pont.",
                      es="El examen costero se corre sobre el puente.",
                      pt="O exame costeiro é disputado na ponte.",
                      de="Die Küstenprüfung führt über die Brücke.",
                      ru="Прибрежный экзамен проходит на трассе с мостом.",
                      ar="يُقام اختبار الساحل على مسار الجسر.",
                      ja="コースタル試験の舞台は橋のコース。",
                      ko="해안 시험은 다리 코스에서 열립니다."), OPENS)),

    # ---- Episode 2: Metro Masters -------------------------------------------------------------
    m(2, CLASSICS, 5, 1, 2, [7, 8, 8, 9, 9, 10], 4, bus=3, cop=1,
      name=dict(en="Rush Hour", zh="高峰时段", fr="Heure de pointe", es="Hora punta",
                pt="Hora do rush", de="Rushhour", ru="Час пик", ar="ساعة الذروة",
                ja="ラッシュアワー", ko="러시아워"),
      desc=dict(en="Rush hour downtown: buses everywhere, and driving flat out draws the police.",
                zh="市中心的高峰时段：到处都是公交车，全速狂飙还会引来警车。",
                fr="Heure de pointe en centre-ville : des bus partout, et rouler à fond attire la police.",
                es="Hora punta en el centro: autobuses por todas partes, y correr a tope atrae a la policía.",
                pt="Hora do rush no centro: ônibus por toda parte, e acelerar ao máximo atrai a polícia.",
                de="Rushhour in der Innenstadt: überall Busse, und wer Vollgas gibt, lockt die Polizei an.",
                ru="Час пик в центре: повсюду автобусы, а езда на пределе привлекает полицию.",
                ar="ساعة الذروة في وسط المدينة: الحافلات في كل مكان، والقيادة بأقصى سرعة تجذب الشرطة.",
                ja="ダウンタウンのラッシュアワー。バスだらけの上、全開で走るとパトカーが追ってくる。",
                ko="도심의 러시아워: 곳곳에 버스가 있고, 전속력으로 달리면 경찰이 따라붙습니다.")),
    m(2, LIMIT_TIME, 5, 0, 2, [8, 8, 9, 9, 10], 4, bus=3, cop=2,
      name=dict(en="Night Patrol", zh="夜间巡逻", fr="Patrouille de nuit", es="Patrulla nocturna",
                pt="Patrulha noturna", de="Nachtstreife", ru="Ночной патруль", ar="دورية ليلية",
                ja="ナイトパトロール", ko="야간 순찰"),
      desc=join2(dict(en="The police are out in force tonight.", zh="今晚警力全开。",
                      fr="La police est de sortie en force ce soir.",
                      es="La policía ha salido en masa esta noche.",
                      pt="A polícia está em peso nas ruas esta noite.",
                      de="Heute Nacht ist die Polizei in voller Stärke unterwegs.",
                      ru="Сегодня ночью полиция на каждом углу.",
                      ar="الشرطة منتشرة بكثافة الليلة.",
                      ja="今夜は警察が総出で警戒中。",
                      ko="오늘 밤은 경찰이 총출동했습니다."), WITHIN)),
    m(2, CLASSICS, 2, 0, 3, [8, 9, 9, 10, 10, 11], 5,
      name=dict(en="Twist and Shout", zh="弯道狂欢", fr="Virages en folie", es="Curvas locas",
                pt="Curvas malucas", de="Kurvenrausch", ru="Вихрь поворотов",
                ar="جنون المنعطفات", ja="ツイスト＆シャウト", ko="트위스트 앤 샤우트"),
      desc=dict(en="Three laps of the twistiest track in the league. Drift through the esses to keep your nitro full.",
                zh="联赛中最曲折的赛道，共三圈。漂移通过连续弯，让氮气保持充足。",
                fr="Trois tours du circuit le plus sinueux de la ligue. Driftez dans les S pour garder la nitro pleine.",
                es="Tres vueltas al circuito más revirado de la liga. Derrapa en las eses para mantener el nitro lleno.",
                pt="Três voltas no circuito mais sinuoso da liga. Faça drift nos S para manter o nitro cheio.",
                de="Drei Runden auf der kurvigsten Strecke der Liga. Drifte durch die S-Kurven, damit dein Nitro voll bleibt.",
                ru="Три круга по самой извилистой трассе лиги. Проходи связки в заносе, чтобы нитро не кончалось.",
                ar="ثلاث لفات على أكثر مسارات الدوري تعرجًا. انجرف في المنعطفات المتتالية ليبقى النيترو ممتلئًا.",
                ja="リーグ屈指のテクニカルコースを3周。S字をドリフトで抜けてニトロを満タンに保とう。",
                ko="리그에서 가장 구불구불한 코스 3바퀴. S자 코너를 드리프트로 통과해 니트로를 가득 유지하세요.")),
    m(2, WEED_OUT, 1, 0, 2, [8, 9, 9, 10, 10, 11, 11], 5,
      name=dict(en="Oval Elimination", zh="环道淘汰赛", fr="Élimination sur l'anneau",
                es="Eliminación en el óvalo", pt="Eliminação no oval", de="Oval-Ausscheidung",
                ru="Выбывание на овале", ar="إقصاء الحلبة البيضاوية",
                ja="オーバル・エリミネーション", ko="오벌 서바이벌"),
      desc=dict(en="A full grid on the fast oval and a knockout every 15 seconds. Survive to the flag.",
                zh="满员发车的高速环道，每15秒淘汰一辆车。坚持到终点！",
                fr="Une grille complète sur l'anneau rapide et une élimination toutes les 15 secondes. Tenez jusqu'au drapeau.",
                es="Parrilla completa en el óvalo rápido y una eliminación cada 15 segundos. Aguanta hasta la bandera.",
                pt="Grid completo no oval rápido e uma eliminação a cada 15 segundos. Sobreviva até a bandeirada.",
                de="Volles Starterfeld im schnellen Oval und alle 15 Sekunden ein Ausscheiden. Halte bis zur Zielflagge durch.",
                ru="Полная стартовая решётка на скоростном овале и выбывание каждые 15 секунд. Продержись до финиша.",
                ar="شبكة انطلاق كاملة على الحلبة البيضاوية السريعة وإقصاء كل 15 ثانية. اصمد حتى خط النهاية.",
                ja="高速オーバルにフルグリッド、15秒ごとに脱落者が出る。チェッカーまで生き残れ。",
                ko="고속 오벌에 풀 그리드, 15초마다 한 대씩 탈락합니다. 결승선까지 살아남으세요.")),
    m(2, CLASSICS, 3, 0, 2, [9, 10, 10, 11, 11, 12], 6,
      name=dict(en="Hairpin Heroes", zh="发夹弯英雄", fr="Héros de l'épingle",
                es="Héroes de la horquilla", pt="Heróis do grampo", de="Haarnadel-Helden",
                ru="Герои шпильки", ar="أبطال المنعطف الحاد", ja="ヘアピンヒーローズ",
                ko="헤어핀 히어로"),
      desc=dict(en="The hairpin decides this race. Brake late, but not too late.",
                zh="发夹弯决定胜负。晚刹车，但别太晚。",
                fr="L'épingle décide de la course. Freinez tard, mais pas trop.",
                es="La horquilla decide esta carrera. Frena tarde, pero no demasiado.",
                pt="O grampo decide esta corrida. Freie tarde, mas não tarde demais.",
                de="Die Haarnadel entscheidet dieses Rennen. Spät bremsen, aber nicht zu spät.",
                ru="Шпилька решает исход гонки. Тормози поздно, но не слишком.",
                ar="المنعطف الحاد يحسم هذا السباق. اضغط المكابح متأخرًا، لكن ليس متأخرًا جدًا.",
                ja="勝負を決めるのはヘアピン。ブレーキは遅めに、でも遅すぎずに。",
                ko="헤어핀이 승부를 가릅니다. 늦게 제동하되, 너무 늦지는 마세요.")),
    m(2, EXAM, 5, 1, 3, [10, 11, 11, 12, 12, 13, 13], 5, bus=2, cop=1,
      name=dict(en="Metro Exam", zh="都市考核", fr="Examen urbain", es="Examen metropolitano",
                pt="Exame metropolitano", de="Stadtprüfung", ru="Городской экзамен",
                ar="اختبار المدينة", ja="メトロ試験", ko="메트로 시험"),
      desc=join2(dict(en="The city exam runs through heavy traffic.",
                      zh="都市考核在拥堵车流中展开。",
                      fr="L'examen urbain se déroule en pleine circulation.",
                      es="El examen urbano se corre entre tráfico denso.",
                      pt="O exame urbano é disputado no meio do trânsito pesado.",
                      de="Die Stadtprüfung führt durch dichten Verkehr.",
                      ru="Городской экзамен проходит в плотном потоке машин.",
                      ar="يُقام اختبار المدينة وسط زحام مروري كثيف.",
                      ja="メトロ試験は激しい渋滞の中で行われる。",
                      ko="메트로 시험은 혼잡한 도로 위에서 펼쳐집니다."), OPENS)),

    # ---- Episode 3: Summit Legends ------------------------------------------------------------
    m(3, CLASSICS, 6, 0, 2, [12, 12, 13, 13, 14, 14], 7, bus=2,
      name=dict(en="Eagle Ascent", zh="雄鹰攀登", fr="Ascension de l'aigle",
                es="Ascenso del águila", pt="Subida da águia", de="Adleraufstieg",
                ru="Орлиный подъём", ar="صعود النسر", ja="イーグル・アセント", ko="독수리 오르막"),
      desc=dict(en="Climb the mountain pass with traffic coming the other way. Mind the drop.",
                zh="攀上山间公路，对向还有来车。小心悬崖！",
                fr="Grimpez le col avec des voitures en sens inverse. Attention au précipice.",
                es="Sube el puerto de montaña con tráfico en sentido contrario. Cuidado con el precipicio.",
                pt="Suba a serra com trânsito no sentido contrário. Cuidado com o precipício.",
                de="Erklimme den Pass mit Gegenverkehr. Vorsicht am Abgrund.",
                ru="Поднимайся на перевал навстречу встречному потоку. Осторожно, обрыв!",
                ar="اصعد الممر الجبلي والسيارات قادمة من الاتجاه المعاكس. احذر الهاوية.",
                ja="対向車が来る山岳峠道を駆け上がれ。崖には気をつけて。",
                ko="맞은편에서 차가 내려오는 산악 고갯길을 오르세요. 낭떠러지를 조심하세요.")),
    m(3, LIMIT_TIME, 6, 0, 2, [12, 13, 13, 14, 14, 15], 7,
      name=dict(en="Thin Air", zh="稀薄空气", fr="Air raréfié", es="Aire enrarecido",
                pt="Ar rarefeito", de="Dünne Luft", ru="Разреженный воздух", ar="الهواء الرقيق",
                ja="希薄な空気", ko="희박한 공기"),
      desc=join2(dict(en="Two laps of the high pass, where every corner counts.",
                      zh="高山公路两圈，每个弯都至关重要。",
                      fr="Deux tours du col, où chaque virage compte.",
                      es="Dos vueltas al puerto de montaña, donde cada curva cuenta.",
                      pt="Duas voltas na serra, onde cada curva conta.",
                      de="Zwei Runden auf dem Hochpass, wo jede Kurve zählt.",
                      ru="Два круга по высокогорному перевалу, где важен каждый поворот.",
                      ar="لفتان على الممر الجبلي المرتفع حيث كل منعطف مهم.",
                      ja="一つひとつのコーナーが鍵を握る峠道を2周。",
                      ko="모든 코너가 중요한 고지대 고갯길 2바퀴."), WITHIN)),
    m(3, WEED_OUT, 6, 0, 1, [13, 13, 14, 14, 15, 15, 16], 8,
      name=dict(en="Summit Knockout", zh="山巅淘汰赛", fr="Élimination au sommet",
                es="Eliminación en la cumbre", pt="Eliminação no cume", de="Gipfel-K.o.",
                ru="Выбывание на вершине", ar="إقصاء القمة", ja="サミット・ノックアウト",
                ko="정상 녹아웃"),
      desc=dict(en="Eight cars start on the pass; the last one drops out every 15 seconds.",
                zh="八辆车在山路上发车，每15秒淘汰最后一名。",
                fr="Huit voitures au départ du col ; la dernière est éliminée toutes les 15 secondes.",
                es="Ocho coches salen en el puerto; el último queda fuera cada 15 segundos.",
                pt="Oito carros largam na serra; o último é eliminado a cada 15 segundos.",
                de="Acht Autos starten am Pass; alle 15 Sekunden scheidet das letzte aus.",
                ru="Восемь машин стартуют на перевале; каждые 15 секунд последняя выбывает.",
                ar="ثماني سيارات تنطلق على الممر الجبلي، وتخرج الأخيرة كل 15 ثانية.",
                ja="峠道に8台がスタート。15秒ごとに最下位が脱落する。",
                ko="고갯길에서 8대가 출발하고, 15초마다 꼴찌가 탈락합니다.")),
    m(3, CLASSICS, 4, 0, 3, [13, 14, 14, 15, 15, 16, 16], 8,
      name=dict(en="Crossfire Bridge", zh="交火大桥", fr="Pont des feux croisés",
                es="Puente de fuego cruzado", pt="Ponte do fogo cruzado", de="Kreuzfeuerbrücke",
                ru="Мост перекрёстного огня", ar="جسر النيران المتقاطعة",
                ja="クロスファイア・ブリッジ", ko="크로스파이어 브리지"),
      desc=dict(en="A full grid crossing paths every lap. Time your run through the crossroads.",
                zh="满员车阵每圈都会交错而过。把握好穿越交叉路口的时机。",
                fr="Une grille complète qui se croise à chaque tour. Choisissez bien le moment de traverser le carrefour.",
                es="Una parrilla completa que se cruza en cada vuelta. Elige bien el momento de pasar el cruce.",
                pt="Um grid completo que se cruza a cada volta. Escolha bem a hora de passar pelo cruzamento.",
                de="Ein volles Feld, das sich jede Runde kreuzt. Pass den richtigen Moment an der Kreuzung ab.",
                ru="Полная решётка пересекается на каждом круге. Выбери момент для проезда перекрёстка.",
                ar="شبكة كاملة تتقاطع مساراتها في كل لفة. اختر اللحظة المناسبة لعبور التقاطع.",
                ja="フルグリッドが毎周交差する。交差点を抜けるタイミングを見極めろ。",
                ko="풀 그리드가 매 바퀴 교차합니다. 교차로를 지날 타이밍을 잘 잡으세요.")),
    m(3, CLASSICS, 1, 1, 3, [14, 15, 15, 16, 16, 17, 17], 9,
      name=dict(en="Grand Harbor", zh="港口大奖赛", fr="Grand Prix du port",
                es="Gran Premio del Puerto", pt="Grande Prêmio do Porto", de="Großer Hafenpreis",
                ru="Гран-при гавани", ar="جائزة الميناء الكبرى", ja="グランドハーバー",
                ko="그랜드 하버"),
      desc=dict(en="The season finale on the harbor: three laps, a full grid and nowhere to hide.",
                zh="港口的赛季收官战：三圈、满员车阵，无处可躲。",
                fr="La grande finale au port : trois tours, une grille complète et nulle part où se cacher.",
                es="La gran final en el puerto: tres vueltas, parrilla completa y ningún sitio donde esconderse.",
                pt="A grande final no porto: três voltas, grid completo e nenhum lugar para se esconder.",
                de="Das Saisonfinale im Hafen: drei Runden, volles Feld und kein Versteck.",
                ru="Финал сезона в гавани: три круга, полная решётка и негде спрятаться.",
                ar="ختام الموسم في الميناء: ثلاث لفات وشبكة كاملة ولا مكان للاختباء.",
                ja="港でのシーズンフィナーレ。3周、フルグリッド、逃げ場なし。",
                ko="항구에서 열리는 시즌 피날레: 3바퀴, 풀 그리드, 숨을 곳은 없습니다.")),
    m(3, EXAM, 6, 0, 2, [15, 16, 16, 17, 17, 18, 18], 8, bus=2, cop=2,
      name=dict(en="Legends Exam", zh="传奇考核", fr="Examen des légendes",
                es="Examen de leyendas", pt="Exame das lendas", de="Legendenprüfung",
                ru="Экзамен легенд", ar="اختبار الأساطير", ja="レジェンド試験", ko="전설의 시험"),
      desc=join2(dict(en="The final exam takes on the mountain pass.",
                      zh="最终考核在山间公路上进行。",
                      fr="L'examen final se court sur le col de montagne.",
                      es="El examen final se corre en el puerto de montaña.",
                      pt="O exame final é disputado na estrada da serra.",
                      de="Die Abschlussprüfung führt über den Gebirgspass.",
                      ru="Финальный экзамен проходит на горном перевале.",
                      ar="يُقام الاختبار النهائي على الممر الجبلي.",
                      ja="最終試験の舞台は山岳峠道。",
                      ko="최종 시험은 산악 고갯길에서 열립니다."), OPENS)),
]

# Facts the hand-written texts above state; checked against the map data so that a change of
# laps or grid size cannot leave a text behind. map id -> (laps, opponents) (None: not stated).
TEXT_FACTS = {1: (2, None), 4: (3, None), 7: (2, None), 9: (1, None), 10: (2, None),
              14: (3, None), 15: (None, 7), 19: (2, None), 20: (None, 7), 21: (None, 7),
              22: (3, 7)}


def round_to(v, step):
    return int(round(v / step) * step)


def fmt_time(seconds):
    s = int(round(seconds))
    return f"{s // 60}:{s % 60:02d}"


def map_rows():
    rows = []
    reg = 0  # index among the regular maps, the career position the awards follow
    prev_ep = -1
    for mid, mp in enumerate(MAPS):
        ep = mp["ep"]
        if ep < prev_ep:
            fail(f"map {mid}: episodes must ascend")
        prev_ep = ep
        is_exam = mp["mode"] == EXAM
        if (mp["scene"], mp["layout"]) not in VENUES:
            fail(f"map {mid}: scene {mp['scene']} layout {mp['layout']} has no measured laps in VENUES")
        venue, measured_car, lap_time, lap_top = VENUES[(mp["scene"], mp["layout"])]
        if mid in TEXT_FACTS:
            laps, opp = TEXT_FACTS[mid]
            if laps is not None and laps != mp["laps"]:
                fail(f"map {mid}: the description says {laps} laps, the row has {mp['laps']}")
            if opp is not None and opp != len(mp["ais"]):
                fail(f"map {mid}: the description says {opp} rivals, the row has {len(mp['ais'])}")
        if mp["car"] >= len(CARS):
            fail(f"map {mid}: advice car {mp['car']} does not exist")
        row = dict(episodeid=ep, episode_name=100 + ep, isexam=is_exam, exam_cost=[],
                   level_name=1000 + mid, scene_name=venue, exam_des=[], desc=2000 + mid,
                   mode=mp["mode"], passtimer=0.0, sceneid=mp["scene"],
                   levelindex=mp["layout"], busNum=mp["bus"], copNum=mp["cop"],
                   limitCar=CARS[mp["car"]]["rate"], lap=mp["laps"])
        if mp["mode"] == LIMIT_TIME:
            if CARS[mp["car"]]["name"] != measured_car:
                fail(f"map {mid}: a time limit on {venue} with the {CARS[mp['car']]['name']}, whose "
                     f"laps there were measured with the {measured_car}: measure the map's car")
            row["passtimer"] = time_limit(mp["laps"], lap_time, lap_top)
        if is_exam:
            ex = EXAMS[ep]
            if CARS[mp["car"]]["rate"] != ex["cls"]:
                fail(f"map {mid}: the exam recommends class {ex['cls']}, its advice car is "
                     f"{CARS[mp['car']]['rate']}")
            row["exam_cost"] = [COINS, ex["fee"]]
            row["exam_des"] = [3000 + 10 * ep + k for k in range(3)]
            row.update(first_price=ex["first"], price=list(ex["award"]), record=0)
        else:
            # Longer races pay more, softened so that short knockouts stay worth a try.
            length = min(1.25, max(0.8, math.sqrt(mp["laps"] * lap_time / 120)))
            g = 1.12 ** reg * MODE_BONUS[mp["mode"]] * length
            star3 = round_to(800 * g, 50)
            row.update(first_price=round_to(1000 * g, 50),
                       price=[round_to(star3 * 0.3, 10), round_to(star3 * 0.6, 10), star3],
                       record=round_to(star3 * 0.25, 10))
            reg += 1
        row.update(advice_car=mp["car"],
                   level_unlock_price=[COINS, 0 if mid == 0 else
                                       EXAMS[ep]["fee"] if is_exam else
                                       round_to(row["first_price"] * 3, 500)],
                   aiInfoId=list(mp["ais"]))
        # Keep the column order of the row layout.
        order = ["episodeid", "episode_name", "isexam", "exam_cost", "level_name", "scene_name",
                 "exam_des", "desc", "mode", "passtimer", "sceneid", "levelindex", "busNum",
                 "copNum", "limitCar", "lap", "first_price", "price", "record", "advice_car",
                 "level_unlock_price", "aiInfoId"]
        rows.append({k: row[k] for k in order})
    return rows


# --------------------------------------------------------------------------------------------
# Exam requirement lines (3000 + 10 * episode + k)
# --------------------------------------------------------------------------------------------

def ru_plural(n, one, few, many):
    if n % 10 == 1 and n % 100 != 11:
        return one
    if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14:
        return few
    return many


def ar_count(n, dual, plural, singular):
    """Arabic counted noun: 2 takes the dual alone, 3-10 the plural, 11 and up the singular."""
    if n == 2:
        return dual
    if 3 <= n <= 10:
        return f"{n} {plural}"
    if n >= 11:
        return f"{n} {singular}"
    fail(f"no Arabic count form for {n}")


def exam_format_line(laps, rivals):
    return dict(
        en=f"Finish first in a {laps}-lap race against {rivals} rivals.",
        zh=f"在{laps}圈比赛中击败{rivals}名对手，夺得第一。",
        fr=f"Terminez premier d'une course de {laps} tours face à {rivals} rivaux.",
        es=f"Termina primero en una carrera de {laps} vueltas contra {rivals} rivales.",
        pt=f"Termine em primeiro numa corrida de {laps} voltas contra {rivals} rivais.",
        de=f"Gewinne ein Rennen über {laps} Runden gegen {rivals} Gegner.",
        ru=(f"Финишируй первым в гонке на {laps} {ru_plural(laps, 'круг', 'круга', 'кругов')} "
            f"против {rivals} {ru_plural(rivals, 'соперника', 'соперников', 'соперников')}."),
        ar=(f"احتل المركز الأول في سباق من {ar_count(laps, 'لفتين', 'لفات', 'لفة')} "
            f"أمام {ar_count(rivals, 'منافسَين', 'منافسين', 'منافسًا')}."),
        ja=f"{laps}周のレースで{rivals}台のライバルを抑えて1位になろう。",
        ko=f"{laps}바퀴 레이스에서 라이벌 {rivals}명을 제치고 1위를 차지하세요.")


EXAM_NITRO = dict(
    en="Rivals fire their nitro twice as often as in normal races.",
    zh="对手使用氮气的频率是普通比赛的两倍。",
    fr="Les rivaux utilisent leur nitro deux fois plus souvent qu'en course normale.",
    es="Los rivales usan el nitro el doble de veces que en una carrera normal.",
    pt="Os rivais usam o nitro duas vezes mais do que numa corrida normal.",
    de="Die Gegner zünden ihr Nitro doppelt so oft wie in normalen Rennen.",
    ru="Соперники используют нитро вдвое чаще, чем в обычных гонках.",
    ar="يستخدم المنافسون النيترو ضعف ما يستخدمونه في السباقات العادية.",
    ja="ライバルは通常レースの2倍の頻度でニトロを使う。",
    ko="라이벌들이 일반 레이스보다 두 배 자주 니트로를 사용합니다.")
EXAM_NITRO_TRAFFIC = dict(
    en="Traffic and police on the road, and rivals fire nitro twice as often.",
    zh="路上有车流和警车，对手使用氮气的频率也翻倍。",
    fr="Circulation et police sur la route, et des rivaux qui utilisent la nitro deux fois plus souvent.",
    es="Tráfico y policía en la carretera, y rivales que usan el nitro el doble de veces.",
    pt="Trânsito e polícia na pista, e rivais que usam o nitro duas vezes mais.",
    de="Verkehr und Polizei auf der Strecke, und die Gegner zünden doppelt so oft Nitro.",
    ru="Машины и полиция на дороге, а соперники используют нитро вдвое чаще.",
    ar="سيارات وشرطة على الطريق، والمنافسون يستخدمون النيترو بضعف المعتاد.",
    ja="一般車とパトカーが走り、ライバルは2倍の頻度でニトロを使う。",
    ko="도로에는 차량과 경찰이 있고, 라이벌들은 두 배 자주 니트로를 사용합니다.")


def exam_class_line(cls):
    return dict(
        en=f"Recommended: a Class {cls} car or better.",
        zh=f"推荐：{cls}级或更高级别的赛车。",
        fr=f"Conseillé : une voiture de classe {cls} ou supérieure.",
        es=f"Recomendado: un coche de clase {cls} o superior.",
        pt=f"Recomendado: um carro de classe {cls} ou superior.",
        de=f"Empfohlen: ein Auto der Klasse {cls} oder besser.",
        ru=f"Рекомендуется: машина класса {cls} или выше.",
        ar=f"يُنصح بسيارة من الفئة {cls} أو أعلى.",
        ja=f"推奨：{cls}クラス以上のマシン。",
        ko=f"추천: {cls}등급 이상의 차량.")


# --------------------------------------------------------------------------------------------
# Goods (row position = goods id). Pages: 0 coins, 1 diamonds, 2 nitro, 3 gift packs.
# Rows 15, 16 and 17 are the nitro packs the pause screen sells; the race scene has no shop to
# take diamonds, so they are real-money products.
# --------------------------------------------------------------------------------------------

PKG = "com.pelvorn.tarvix."


def good(page, gtype, item, money, pic, price=0, coins=0, dia=0, cars=(), nos=0, ads=False,
         rebuy=True, discount="", cost="", note=""):
    return dict(page=page, good_type=gtype, itemName=item, money=money, picid=pic, price=price,
                coinsnum=coins, diamondnum=dia, carids=list(cars), nosnum=nos, removeads=ads,
                rebuy=rebuy, discount=discount, cost=cost, temp=note)


GOODS = [
    # Coins for diamonds: 10 diamonds buy 5,000 coins, bigger packs add a bonus (the badges of
    # pages 0 to 2 are computed from BASE_RATE).
    good(0, 1, "coins.pack1", "10", 0, price=10, coins=5000, note="coins S"),
    good(0, 1, "coins.pack2", "30", 1, price=30, coins=16000, note="coins M"),
    good(0, 1, "coins.pack3", "80", 2, price=80, coins=45000, note="coins L"),
    good(0, 1, "coins.pack4", "200", 3, price=200, coins=120000, note="coins XL"),
    good(0, 1, "coins.pack5", "500", 4, price=500, coins=320000, note="coins XXL"),
    good(0, 2, PKG + "coins1", "$2.99", 5, coins=100000, note="coins IAP"),
    # Diamonds for money.
    good(1, 2, PKG + "diamonds1", "$0.99", 0, dia=60, note="diamonds S"),
    good(1, 2, PKG + "diamonds2", "$4.99", 1, dia=330, note="diamonds M"),
    good(1, 2, PKG + "diamonds3", "$9.99", 2, dia=700, note="diamonds L"),
    good(1, 2, PKG + "diamonds4", "$19.99", 3, dia=1500, note="diamonds XL"),
    good(1, 2, PKG + "diamonds5", "$49.99", 4, dia=4000, note="diamonds XXL"),
    # Nitro for diamonds (shop only).
    good(2, 1, "nitro.pack1", "15", 0, price=15, nos=5, note="nitro S"),
    good(2, 1, "nitro.pack2", "30", 1, price=30, nos=12, note="nitro M"),
    good(2, 1, "nitro.pack3", "60", 2, price=60, nos=25, note="nitro L"),
    good(2, 1, "nitro.pack4", "150", 3, price=150, nos=70, note="nitro XL"),
    # Nitro for money: also offered on the pause screen (goods 15, 16, 17).
    good(2, 2, PKG + "nitro1", "$0.99", 4, nos=10, note="pause nitro 1"),
    good(2, 2, PKG + "nitro2", "$2.99", 5, nos=35, note="pause nitro 2"),
    good(2, 2, PKG + "nitro3", "$5.99", 6, nos=80, note="pause nitro 3"),
    # Gift packs.
    good(3, 2, "remove.ads", "$2.99", 0, ads=True, rebuy=False, note="remove ads"),
    good(3, 2, "super.gift", "$19.99", 1, coins=200000, cars=[-1], nos=50, rebuy=False,
         discount="-70%", cost="$66.99", note="car gift pop-up"),
    good(3, 1, "Starter Pack", "30", 2, price=30, coins=20000, nos=10, rebuy=False,
         discount="-50%", cost="60", note="one per player"),
    good(3, 1, "Racer Pack", "120", 3, price=120, coins=60000, nos=20, discount="-20%",
         cost="150", note="value pack"),
    good(3, 1, "Sabre & Halcyon", "420", 4, price=420, cars=[4, 5], rebuy=False,
         discount="-25%", cost="560", note="both A-class cars"),
]

NITRO_PAUSE_GOODS = (15, 16, 17)


# What the smallest pack of each kind gives per unit paid; bigger packs show their bonus over it.
BASE_RATE = {(0, 1): 5000 / 10, (0, 2): 60 / 0.99 * 5000 / 10,  # coins per diamond / per dollar
             (1, 2): 60 / 0.99,                           # diamonds per dollar
             (2, 1): 5 / 15, (2, 2): 10 / 0.99}           # nitro per diamond / per dollar


def bonus_badge(g):
    """The "+N%" badge of a currency pack, computed so that it never lies."""
    key = (g["page"], g["good_type"])
    if key not in BASE_RATE:
        return g["discount"]
    paid = g["price"] if g["good_type"] == 1 else float(g["money"].lstrip("$"))
    given = dict(zip((0, 1, 2), (g["coinsnum"], g["diamondnum"], g["nosnum"])))[g["page"]]
    bonus = round((given / (paid * BASE_RATE[key]) - 1) * 100)
    return f"+{bonus}%" if bonus >= 5 else ""


def good_rows():
    rows = []
    for gid, g in enumerate(GOODS):
        rows.append(dict(id=gid, good_type=g["good_type"], page=g["page"], itemName=g["itemName"],
                         money=g["money"], discount=bonus_badge(g), cost=g["cost"],
                         picid=g["picid"], price=g["price"], coinsnum=g["coinsnum"],
                         diamondnum=g["diamondnum"], carids=g["carids"], nosnum=g["nosnum"],
                         removeads=g["removeads"], rebuy=g["rebuy"], des=4000 + gid,
                         temp=g["temp"]))
    for gid in NITRO_PAUSE_GOODS:
        g = GOODS[gid]
        if g["page"] != 2 or g["nosnum"] <= 0 or g["good_type"] != 2:
            fail(f"goods {gid} must be a real-money nitro pack (the pause screen sells it)")
    return rows


# ---- Goods messages ---------------------------------------------------------------------------

def fmt_num(lang, n):
    s = f"{n:,}"
    if lang == "zh":
        return str(n)
    if lang in ("fr", "ru"):
        return s.replace(",", " ")
    if lang in ("es", "pt", "de"):
        return s.replace(",", ".")
    return s


def item_phrases(lang, coins, dia, nos):
    c, d, n = fmt_num(lang, coins), fmt_num(lang, dia), fmt_num(lang, nos)
    forms = dict(
        en=(f"{c} coins", f"{d} diamonds", f"{n} nitro charge{'' if nos == 1 else 's'}"),
        zh=(f"{c}金币", f"{d}钻石", f"{n}瓶氮气"),
        fr=(f"{c} pièces", f"{d} diamants", f"{n} charges de nitro"),
        es=(f"{c} monedas", f"{d} diamantes", f"{n} cargas de nitro"),
        pt=(f"{c} moedas", f"{d} diamantes", f"{n} cargas de nitro"),
        de=(f"{c} Münzen", f"{d} Diamanten", f"{n} Nitro-Ladungen"),
        ru=(f"{c} {ru_plural(coins, 'монета', 'монеты', 'монет')}",
            f"{d} {ru_plural(dia, 'алмаз', 'алмаза', 'алмазов')}",
            f"{n} {ru_plural(nos, 'заряд', 'заряда', 'зарядов')} нитро"),
        ar=(f"{c} عملة", f"{d} ماسة",
            f"{n} {'شحنات' if 3 <= nos <= 10 else 'شحنة'} نيترو"),
        ja=(f"{c}コイン", f"{d}ダイヤ", f"ニトロ×{n}"),
        ko=(f"코인 {c}개", f"다이아 {d}개", f"니트로 {n}개"),
    )
    forms = in_lang(forms, lang, "item phrases (item_phrases)")
    if lang == "ar" and (coins and coins < 11 or dia and dia < 11 or nos and nos < 3):
        fail("Arabic count forms are written for amounts of 11 and more (nitro: 3 and more)")
    out = []
    for amount, phrase in zip((coins, dia, nos), forms):
        if amount:
            out.append(phrase)
    return out


def join_list(lang, items):
    if len(items) == 1:
        return items[0]
    last_sep = in_lang(dict(en=" and ", zh="和", fr=" et ", es=" y ", pt=" e ", de=" und ", ru=" и ",
                            ar=" و", ja="と", ko="와 "), lang, "the last separator of a list (join_list)")
    sep = "、" if lang in UNSPACED else "، " if lang == "ar" else ", "
    return sep.join(items[:-1]) + last_sep + items[-1]


GOT = dict(en="You got {list}!", zh="获得{list}！", fr="Vous avez reçu {list} !",
           es="¡Has recibido {list}!", pt="Você recebeu {list}!", de="Du hast {list} erhalten!",
           ru="Получено: {list}!", ar="حصلت على {list}!", ja="{list}を獲得しました！",
           ko="{list}를 획득했습니다!")
PACK = dict(en="{name} opened: {list} added!", zh="{name}已开启：获得{list}！",
            fr="{name} ouvert : vous recevez {list} !", es="¡{name} abierto: recibes {list}!",
            pt="{name} aberto: você recebeu {list}!", de="{name} geöffnet: Du erhältst {list}!",
            ru="{name} открыт: получено {list}!", ar="تم فتح {name}: حصلت على {list}!",
            ja="{name}を開封！{list}を獲得しました！", ko="{name} 개봉! {list}를 획득했습니다!")
ADS = dict(en="Ads removed. Thank you for your support!", zh="广告已移除，感谢您的支持！",
           fr="Publicités supprimées. Merci pour votre soutien !",
           es="Anuncios eliminados. ¡Gracias por tu apoyo!",
           pt="Anúncios removidos. Obrigado pelo seu apoio!",
           de="Werbung entfernt. Danke für deine Unterstützung!",
           ru="Реклама отключена. Спасибо за поддержку!",
           ar="تمت إزالة الإعلانات. شكرًا لدعمك!",
           ja="広告を削除しました。ご支援ありがとうございます！",
           ko="광고가 제거되었습니다. 응원해 주셔서 감사합니다!")
ALL_CARS = dict(en="Super Gift: every car is now yours, plus {list}!",
                zh="超级礼包：解锁全部车辆，并获得{list}！",
                fr="Super cadeau : toutes les voitures sont à vous, avec en prime {list} !",
                es="Súper regalo: ¡todos los coches son tuyos! Además recibes {list}.",
                pt="Super presente: todos os carros são seus! Você ainda recebeu {list}.",
                de="Super-Geschenk: Alle Autos gehören dir, dazu {list}!",
                ru="Супер-подарок: все машины открыты, а также {list}!",
                ar="الهدية الكبرى: أصبحت كل السيارات لك، بالإضافة إلى {list}!",
                ja="スーパーギフト：全車両を解放！さらに{list}を獲得しました！",
                ko="슈퍼 선물: 모든 차량이 잠금 해제되었고, {list}를 추가로 받았습니다!")
SOME_CARS = dict(en="{cars} are now in your garage!", zh="{cars}已加入你的车库！",
                 fr="{cars} sont maintenant dans votre garage !", es="¡{cars} ya están en tu garaje!",
                 pt="{cars} já estão na sua garagem!", de="{cars} stehen jetzt in deiner Garage!",
                 ru="{cars} теперь в твоём гараже!", ar="{cars} الآن في مرآبك!",
                 ja="{cars}がガレージに加わりました！", ko="차고에 {cars} 차량이 추가되었습니다!")


def good_message(g):
    text = {}
    for lang in LK:
        items = item_phrases(lang, g["coinsnum"], g["diamondnum"], g["nosnum"])
        lst = join_list(lang, items) if items else ""
        if g["carids"] and g["carids"][0] == -1:
            if not items:
                fail("an all-cars gift needs something else in it for its message")
            text[lang] = in_lang(ALL_CARS, lang, "ALL_CARS").format(list=lst)
        elif g["carids"]:
            if items:
                fail("a car pack with currencies has no message form yet")
            names = [CARS[c]["name"] for c in g["carids"]]
            text[lang] = in_lang(SOME_CARS, lang, "SOME_CARS").format(cars=join_list(lang, names))
        elif g["removeads"]:
            if items:
                fail("the ad removal has no message form with currencies yet")
            text[lang] = in_lang(ADS, lang, "ADS")
        elif g["page"] == 3:
            text[lang] = in_lang(PACK, lang, "PACK").format(name=g["itemName"], list=lst)
        else:
            text[lang] = in_lang(GOT, lang, "GOT").format(list=lst)
    return text


# --------------------------------------------------------------------------------------------
# Race texts: the two camera views the pause screen names (view 0 follows behind the car, view 1
# sits on the bonnet), ids 5000 + view.
# --------------------------------------------------------------------------------------------

CAMERA_VIEWS = [
    dict(en="Chase", zh="跟随视角", fr="Poursuite", es="Persecución", pt="Perseguição", de="Verfolgung",
         ru="Погоня", ar="مطاردة", ja="追跡", ko="추격"),
    dict(en="Bonnet", zh="车头视角", fr="Capot", es="Capó", pt="Capô", de="Motorhaube", ru="Капот",
         ar="غطاء المحرك", ja="ボンネット", ko="보닛"),
]


# --------------------------------------------------------------------------------------------
# Data texts
# --------------------------------------------------------------------------------------------

def text_rows(maps, goods):
    rows = {}

    def add(key, texts):
        if key in rows:
            fail(f"text id {key} twice")
        missing = [k for k in LK if not texts.get(k)]
        if missing:
            fail(f"text id {key}: no text for {', '.join(missing)}")
        rows[key] = texts

    for ep, names in enumerate(EPISODE_NAMES):
        add(100 + ep, names)
    for mid, mp in enumerate(MAPS):
        add(1000 + mid, mp["name"])
        desc = mp["desc"]
        if maps[mid]["mode"] == LIMIT_TIME:
            t = fmt_time(maps[mid]["passtimer"])
            desc = {k: v.format(time=t) for k, v in desc.items()}
        elif any("{time}" in v for v in desc.values()):
            fail(f"map {mid}: a time in the description of a race without a time limit")
        add(2000 + mid, desc)
    for mid, row in enumerate(maps):
        if not row["isexam"]:
            continue
        ep = row["episodeid"]
        ids = row["exam_des"]
        add(ids[0], exam_format_line(row["lap"], len(row["aiInfoId"])))
        add(ids[1], EXAM_NITRO_TRAFFIC if row["busNum"] and row["copNum"] else EXAM_NITRO)
        add(ids[2], exam_class_line(EXAMS[ep]["cls"]))
    for gid, g in enumerate(goods):
        add(g["des"], good_message(g))
    for view, names in enumerate(CAMERA_VIEWS):
        add(5000 + view, names)
    out = []
    for key in sorted(rows):
        r = {"languageKey": key}
        for lang, col in zip(LK, LANGS):
            r[col] = rows[key][lang]
        out.append(r)
    return out


# --------------------------------------------------------------------------------------------
# Output: one row per line, UTF-8, stable order.
# --------------------------------------------------------------------------------------------

def table_text(field, rows):
    lines = [json.dumps(r, ensure_ascii=False, separators=(", ", ": ")) for r in rows]
    body = ",\n    ".join(lines)
    return "{\n  \"" + field + "\": [\n    " + body + "\n  ]\n}\n"


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        fail("usage: make-tables.py [--check]  (--check: write nothing, say which table is stale)")
    cars = car_rows()
    ais = opponent_rows()
    maps = map_rows()
    goods = good_rows()
    texts = text_rows(maps, goods)
    for mid, row in enumerate(maps):
        if any(a >= len(ais) for a in row["aiInfoId"]):
            fail(f"map {mid}: opponent id beyond the opponent table")
    tables = [
        ("PlayerConfigSheetSerializableSet", "PlayerConfigs", [PLAYER]),
        ("CarInfoConfigSheetSerializableSet", "CarInfoConfigs", cars),
        ("GoodsInfoConfigSheetSerializableSet", "GoodsInfoConfigs", goods),
        ("MapInfoConfigSheetSerializableSet", "MapInfoConfigs", maps),
        ("AiCarInfoConfigSheetSerializableSet", "AiCarInfoConfigs", ais),
        ("DynamicLanguageSheetSerializableSet", "DynamicLanguages", texts),
    ]
    stale = []
    for name, field, rows in tables:
        path = os.path.join(OUT_DIR, name + ".json")
        text = table_text(field, rows)
        if check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(name + ".json")
            continue
        os.makedirs(OUT_DIR, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"{name}.json: {len(rows)} rows")
    if stale:
        fail("stale, run scripts/make-tables.py: " + ", ".join(stale))
    if check:
        print("tables up to date")


if __name__ == "__main__":
    main()
