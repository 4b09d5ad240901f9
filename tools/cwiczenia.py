#!/usr/bin/env python3
"""The shared exercise catalogue: writes db/seed_cwiczenia.sql and one SVG
pictogram per exercise into static/cwiczenia/.

    python3 tools/cwiczenia.py

Every exercise is described once below: its name, kind, description and the
pose of a stick figure (side view, facing right, unless marked as a front
view).  Limbs are placed by two-joint inverse kinematics from the hip and the
shoulder to a foot or hand target, so a pose names only where the feet and
hands are.  Python 3 standard library only; the output is deterministic.
"""
import math
import os
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Body proportions (viewBox units; the figure stands 90 units tall).
TORSO = 28
THIGH = SHIN = 22
UPPER_ARM = FOREARM = 17
NECK = 10
HEAD_R = 6.5
GROUND = 110

NEAR = "#1e293b"   # limbs nearer to the viewer, torso and head
FAR = "#94a3b8"    # limbs further away
KIT = "#475569"    # benches, bars, posts, cables
PLATE = "#c2410c"  # weights
HINT = "#1d4ed8"   # arrows showing the movement
TILE = "#f1f5f9"


def num(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def pt(p):
    return f"{num(p[0])} {num(p[1])}"


def from_angle(origin, length, deg):
    """A point `length` away from `origin`; 0 degrees is straight up, positive leans forward."""
    a = math.radians(deg)
    return (origin[0] + length * math.sin(a), origin[1] - length * math.cos(a))


def joint(root, target, l1, l2, prefer):
    """The middle joint of a two-segment limb from `root` towards `target`,
    bent to the side of `prefer` (a direction).  Returns (joint, end)."""
    dx, dy = target[0] - root[0], target[1] - root[1]
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    reach = l1 + l2 - 0.01
    if d >= reach:
        mid = (root[0] + ux * l1, root[1] + uy * l1)
        return mid, (root[0] + ux * reach, root[1] + uy * reach)
    d = max(d, abs(l1 - l2) + 0.01)
    cos_a = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)
    a = math.acos(max(-1.0, min(1.0, cos_a)))
    best = None
    for s in (1, -1):
        c, si = math.cos(s * a), math.sin(s * a)
        vx, vy = ux * c - uy * si, ux * si + uy * c
        mid = (root[0] + vx * l1, root[1] + vy * l1)
        score = (mid[0] - root[0]) * prefer[0] + (mid[1] - root[1]) * prefer[1]
        if best is None or score > best[0]:
            best = (score, mid)
    return best[1], target


# Props: small drawing functions returning SVG elements.
def plate(x, y, r=9):
    return [f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" fill="{PLATE}"/>',
            f'<circle cx="{num(x)}" cy="{num(y)}" r="2" fill="#fff"/>']


def dumbbell(x, y):
    """A dumbbell seen along its handle."""
    return [f'<circle cx="{num(x)}" cy="{num(y)}" r="4.5" fill="{PLATE}"/>',
            f'<circle cx="{num(x)}" cy="{num(y)}" r="1.4" fill="#fff"/>']


def dumbbell_long(x, y, vertical=False):
    """A dumbbell seen from its side: a handle between two weights."""
    if vertical:
        return [f'<path d="M{pt((x, y - 7))}V{num(y + 7)}" stroke="{KIT}" stroke-width="2.5"/>',
                f'<rect x="{num(x - 4.5)}" y="{num(y - 11)}" width="9" height="5" rx="1.5" fill="{PLATE}"/>',
                f'<rect x="{num(x - 4.5)}" y="{num(y + 6)}" width="9" height="5" rx="1.5" fill="{PLATE}"/>']
    return [f'<path d="M{pt((x - 7, y))}H{num(x + 7)}" stroke="{KIT}" stroke-width="2.5"/>',
            f'<rect x="{num(x - 11)}" y="{num(y - 4.5)}" width="5" height="9" rx="1.5" fill="{PLATE}"/>',
            f'<rect x="{num(x + 6)}" y="{num(y - 4.5)}" width="5" height="9" rx="1.5" fill="{PLATE}"/>']


def barbell_front(x, y, half=34):
    """A barbell seen from the front: the bar with a plate standing at each end."""
    return ([f'<path d="M{pt((x - half - 4, y))}H{num(x + half + 4)}" stroke="{KIT}" stroke-width="2.5"/>'] +
            [f'<rect x="{num(px - 2.5)}" y="{num(y - 10)}" width="5" height="20" rx="1.5" fill="{PLATE}"/>'
             for px in (x - half, x + half)])


def line(*points, width=5):
    d = "M" + "L".join(pt(p) for p in points)
    return [f'<path d="{d}" stroke="{KIT}" stroke-width="{width}"/>']


def bench(x1, x2, y):
    """A flat bench with its top at y, standing on the ground."""
    return (line((x1, y + 2), (x2, y + 2), width=5) +
            line((x1 + 4, y + 4), (x1 + 4, GROUND - 1), width=3) +
            line((x2 - 4, y + 4), (x2 - 4, GROUND - 1), width=3))


def pullup_bar(x1, x2, y):
    return line((x1, GROUND - 1), (x1, y), (x2, y), (x2, GROUND - 1), width=3)


def box(x, y, w, h):
    return [f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}" rx="2" fill="{KIT}"/>']


def wheel(x, y):
    return [f'<circle cx="{num(x)}" cy="{num(y)}" r="6" fill="none" stroke="{PLATE}" stroke-width="3"/>',
            f'<circle cx="{num(x)}" cy="{num(y)}" r="1.5" fill="{PLATE}"/>']


def cable(pulley, hands):
    px, py = pulley
    return (line((px + 6, GROUND - 1), (px + 6, py - 6), width=4) +
            [f'<circle cx="{num(px)}" cy="{num(py)}" r="4" fill="none" stroke="{KIT}" stroke-width="2.5"/>'] +
            [f'<path d="M{pt((px - 3, py + 2))}L{pt(hands)}" stroke="{KIT}" stroke-width="1.5"/>'])


def arrow(a, b):
    ang = math.atan2(b[1] - a[1], b[0] - a[0])
    h1 = (b[0] - 4 * math.cos(ang - 0.5), b[1] - 4 * math.sin(ang - 0.5))
    h2 = (b[0] - 4 * math.cos(ang + 0.5), b[1] - 4 * math.sin(ang + 0.5))
    return [f'<path d="M{pt(a)}L{pt(b)}M{pt(h1)}L{pt(b)}L{pt(h2)}" stroke="{HINT}" stroke-width="2"/>']


def figure(hip, torso, feet, hands, knees=((1, 0), (1, 0)), elbows=((0, 1), (0, 1)), head_tilt=0, front=False):
    """Paths of a stick figure.  feet and hands are (near, far) targets;
    knees and elbows the directions the joints bend towards."""
    shoulder = from_angle(hip, TORSO, torso)
    head = from_angle(shoulder, NECK, torso + head_tilt)

    def limbs(i, colour):
        k, f = joint(hip, feet[i], THIGH, SHIN, knees[i])
        e, h = joint(shoulder, hands[i], UPPER_ARM, FOREARM, elbows[i])
        return f'<path d="M{pt(hip)}L{pt(k)}L{pt(f)}M{pt(shoulder)}L{pt(e)}L{pt(h)}" stroke="{colour}" stroke-width="6"/>'

    # Far limbs first, so that the torso and the near limbs cover them.
    out = [limbs(1, NEAR if front else FAR),
           f'<path d="M{pt(hip)}L{pt(shoulder)}" stroke="{NEAR}" stroke-width="6"/>',
           limbs(0, NEAR),
           f'<circle cx="{num(head[0])}" cy="{num(head[1])}" r="{num(HEAD_R)}" fill="{NEAR}" stroke="none"/>']
    ends = {"hand": ends_of(hands, lambda i: joint(shoulder, hands[i], UPPER_ARM, FOREARM, elbows[i])[1]),
            "foot": ends_of(feet, lambda i: joint(hip, feet[i], THIGH, SHIN, knees[i])[1]),
            "shoulder": shoulder, "head": head, "hip": hip}
    return out, ends


def ends_of(targets, end):
    """The near end, the far end and their middle."""
    near, far = end(0), end(1)
    return {"near": near, "far": far, "mid": ((near[0] + far[0]) / 2, (near[1] + far[1]) / 2)}


def svg(title, back, fig, held, top):
    """Layers: the kit behind the figure, the far limbs, what the figure holds,
    the torso, near limbs and head, and the hints on top."""
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 120" width="240" height="240" role="img">',
        f"<title>{escape(title)}</title>",
        f'<rect width="120" height="120" rx="12" fill="{TILE}"/>',
        f'<path d="M6 {GROUND + 1}H114" stroke="{FAR}" stroke-width="2"/>',
        '<g fill="none" stroke-linecap="round" stroke-linejoin="round">',
        *back,
        fig[0],
        *held,
        *fig[1:],
        *top,
        "</g>",
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


def on(where, draw, dx=0, dy=0, **kw):
    """A prop drawn at a point of the figure: "hand.mid", "hand.near", "shoulder", ..."""
    part, _, which = where.partition(".")

    def place(ends):
        p = ends[part][which] if which else ends[part]
        return draw(p[0] + dx, p[1] + dy, **kw)
    return place


# Standing: hip above the feet, legs straight.
STAND_HIP = (56, 62)
FOOT_Y = GROUND - 4


def pose(hip, torso, feet, hands, back=(), held=(), top=(), **kw):
    return dict(hip=hip, torso=torso, feet=feet, hands=hands, back=list(back), held=list(held), top=list(top), kw=kw)


def exercises():
    ex = []

    def add(slug, nazwa, rodzaj, opis, p):
        ex.append(dict(slug=slug, nazwa=nazwa, rodzaj=rodzaj, opis=opis, pose=p))

    # ---------------------------------------------------------------- nogi
    add("przysiad", "Przysiad ze sztangą", "nogi",
        "Sztanga leży na górnej części pleców, stopy stoją na szerokość barków. Zegnij kolana i biodra, "
        "schodząc co najmniej do pozycji, w której uda są równoległe do podłogi, z prostymi plecami "
        "i piętami przy ziemi, a potem wstań. Trenuje mięśnie czworogłowe ud, pośladki i prostowniki grzbietu.",
        pose((47, 87), 45, ((62, FOOT_Y), (59, FOOT_Y)), ((65, 64), (64, 63)),
             knees=((1, -0.4), (1, -0.4)), elbows=((-1, 0.8), (-1, 0.8)), head_tilt=-30,
             held=[on("shoulder", plate, dx=-3, dy=-2)]))
    add("przysiad-przedni", "Przysiad przedni", "nogi",
        "Sztanga spoczywa z przodu na barkach, łokcie są wysoko uniesione. Wykonaj głęboki przysiad, "
        "utrzymując tułów możliwie pionowo, i wróć do stania. Mocniej niż przysiad klasyczny angażuje "
        "mięśnie czworogłowe ud i mięśnie brzucha.",
        pose((47, 87), 25, ((62, FOOT_Y), (59, FOOT_Y)), ((62, 60), (61, 60)),
             knees=((1, -0.4), (1, -0.4)), elbows=((1, 0.3), (1, 0.3)), head_tilt=-15,
             held=[on("shoulder", plate, dx=4, dy=-2)]))
    add("wykroki", "Wykroki z hantlami", "nogi",
        "Stań prosto z hantlami w opuszczonych rękach. Zrób duży krok do przodu i opuść biodra, aż tylne "
        "kolano prawie dotknie podłogi, a następnie odepchnij się przednią nogą i wróć. Trenuje uda "
        "i pośladki, a przy okazji poprawia równowagę.",
        pose((54, 84), 0, ((76, FOOT_Y), (27, 105)), ((56, 100), (52, 100)),
             knees=((1, -0.2), (0, 1)), held=[on("hand.far", dumbbell)], top=[on("hand.near", dumbbell)]))
    add("rumunski-martwy-ciag", "Rumuński martwy ciąg", "nogi",
        "Trzymaj sztangę przed udami, kolana lekko ugięte. Przesuwaj biodra do tyłu i pochylaj tułów "
        "z prostymi plecami, prowadząc sztangę blisko nóg do połowy goleni, a potem wróć do wyprostu. "
        "Trenuje mięśnie dwugłowe ud, pośladki i prostowniki grzbietu.",
        pose((50, 64), 72, ((60, FOOT_Y), (57, FOOT_Y)), ((78, 96), (76, 96)),
             held=[on("hand.mid", plate)]))
    add("unoszenie-bioder", "Unoszenie bioder ze sztangą", "nogi",
        "Oprzyj łopatki o ławkę, ugnij nogi i połóż sztangę na biodrach. Unieś biodra, aż tułów i uda "
        "utworzą jedną linię, zatrzymaj ruch na chwilę, mocno napinając pośladki, i opuść biodra. "
        "To jedno z najlepszych ćwiczeń na mięśnie pośladkowe.",
        pose((66, 80), -94, ((86, FOOT_Y), (83, FOOT_Y)), ((69, 70), (67, 70)),
             knees=((0, -1), (0, -1)), elbows=((0, -1), (0, -1)),
             back=bench(14, 40, 86), held=[on("hip", plate, dy=-9)], top=arrow((86, 82), (86, 68))))
    add("wspiecia-na-palce", "Wspięcia na palce z hantlami", "nogi",
        "Stań przodem stóp na podwyższeniu, z hantlami w opuszczonych rękach. Wznieś się jak najwyżej "
        "na palce, zatrzymaj ruch na sekundę i opuść pięty poniżej poziomu podwyższenia. Trenuje mięśnie "
        "łydek.",
        pose((58, 55), 0, ((60, 99), (58, 99)), ((59, 88), (57, 88)),
             back=box(44, 101, 32, 9),
             held=[on("hand.far", dumbbell_long)], top=[on("hand.near", dumbbell_long)] + arrow((88, 98), (88, 84))))

    # ---------------------------------------------------------------- plecy
    add("martwy-ciag", "Martwy ciąg", "plecy",
        "Stań blisko sztangi leżącej na podłodze i chwyć ją na szerokość barków. Z prostymi plecami "
        "i napiętym brzuchem wstań, prowadząc sztangę tuż przy nogach, aż do pełnego wyprostu bioder. "
        "Trenuje prostowniki grzbietu, pośladki, uda i siłę chwytu.",
        pose((40, 76), 66, ((52, FOOT_Y), (49, FOOT_Y)), ((66, 100), (65, 100)),
             knees=((1, -0.3), (1, -0.3)), head_tilt=-35, held=[on("hand.mid", plate, r=10)]))
    add("wioslowanie-sztanga", "Wiosłowanie sztangą w opadzie tułowia", "plecy",
        "Pochyl tułów niemal równolegle do podłogi, plecy trzymaj proste, kolana lekko ugięte. Przyciągaj "
        "sztangę do dolnej części brzucha, ściągając łopatki, i powoli ją opuszczaj. Trenuje mięśnie "
        "najszersze grzbietu, czworoboczne i równoległoboczne.",
        pose((48, 66), 76, ((58, FOOT_Y), (55, FOOT_Y)), ((66, 74), (65, 74)),
             elbows=((-0.5, -1), (-0.5, -1)), held=[on("hand.mid", plate)]))
    add("wioslowanie-hantlem", "Wiosłowanie hantlem jednorącz", "plecy",
        "Oprzyj kolano i dłoń o ławkę, plecy trzymaj równolegle do podłogi. Drugą ręką przyciągaj hantel "
        "do biodra, prowadząc łokieć blisko tułowia, i powoli go opuszczaj. Trenuje mięśnie najszersze "
        "grzbietu i tylną część barków.",
        pose((48, 63), 75, ((46, FOOT_Y), (31, 84)), ((64, 66), (84, 84)),
             knees=((1, 0), (0.2, 1)), elbows=((-0.3, -1), (0, 1)),
             back=bench(24, 96, 86), top=[on("hand.near", dumbbell)]))
    add("podciaganie", "Podciąganie na drążku", "plecy",
        "Chwyć drążek nachwytem nieco szerzej niż barki i zawiśnij na prostych rękach. Podciągnij się, "
        "aż broda znajdzie się nad drążkiem, a potem opuść się powoli do pełnego zwisu. Trenuje mięśnie "
        "najszersze grzbietu, bicepsy i mięśnie obręczy barkowej.",
        pose((62, 56), -8, ((56, 92), (53, 91)), ((66, 10), (65, 10)),
             knees=((1, 0.3), (1, 0.3)), elbows=((1, 0.3), (1, 0.3)),
             back=pullup_bar(24, 96, 10)))
    add("szrugsy", "Szrugsy ze sztangą", "plecy",
        "Stań prosto, trzymając sztangę w opuszczonych rękach przed udami. Unieś barki jak najwyżej "
        "w stronę uszu, zatrzymaj ruch na chwilę i powoli je opuść, nie zginając łokci. Trenuje górną "
        "część mięśni czworobocznych.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((60, 67), (59, 67)),
             held=[on("hand.mid", plate)], top=arrow((74, 42), (74, 28)) + arrow((38, 42), (38, 28))))
    add("sklony-ze-sztanga", "Skłony ze sztangą na karku", "plecy",
        "Stań ze sztangą na górnej części pleców, kolana lekko ugięte. Przesuwając biodra do tyłu, pochyl "
        "tułów z prostymi plecami prawie do poziomu i wróć do wyprostu. Trenuje prostowniki grzbietu, "
        "pośladki i mięśnie dwugłowe ud.",
        pose((50, 64), 82, ((58, FOOT_Y), (55, FOOT_Y)), ((76, 54), (75, 53)),
             elbows=((-0.4, -1), (-0.4, -1)), held=[on("shoulder", plate, dx=-2, dy=-5)]))

    # ---------------------------------------------------------------- klatka
    add("wyciskanie-lezac", "Wyciskanie sztangi leżąc", "klatka",
        "Połóż się na ławce, stopy oprzyj o podłogę, łopatki ściągnij. Opuść sztangę kontrolowanym ruchem "
        "do dolnej części klatki piersiowej i wypchnij ją do wyprostu rąk. Trenuje mięśnie piersiowe, "
        "przednią część barków i tricepsy.",
        pose((70, 83), -90, ((90, FOOT_Y), (87, FOOT_Y)), ((43, 50), (42, 50)),
             knees=((0, -1), (0, -1)), back=bench(20, 78, 86), held=[on("hand.mid", plate)]))
    add("wyciskanie-skos", "Wyciskanie sztangi na ławce skośnej", "klatka",
        "Połóż się na ławce ustawionej pod kątem 30–45 stopni i chwyć sztangę nieco szerzej niż barki. "
        "Opuść ją do górnej części klatki piersiowej i wypchnij w górę. Mocniej niż wyciskanie na płasko "
        "angażuje górną część mięśni piersiowych.",
        pose((58, 84), -36, ((86, FOOT_Y), (83, FOOT_Y)), ((43, 28), (42, 28)),
             knees=((0, -1), (0, -1)),
             back=line((54.8, 86.4), (33.6, 57.2), width=5) + line((50, 88), (70, 88), width=5) +
             line((58, 90), (58, GROUND - 1), width=3),
             held=[on("hand.mid", plate)]))
    add("wyciskanie-hantli", "Wyciskanie hantli leżąc", "klatka",
        "Połóż się na ławce z hantlami trzymanymi nad klatką piersiową. Opuść hantle po łuku na boki klatki, "
        "aż poczujesz rozciągnięcie mięśni, i wypchnij je z powrotem nad siebie. Hantle pozwalają na większy "
        "zakres ruchu i wyrównują siłę obu stron ciała.",
        pose((70, 83), -90, ((90, FOOT_Y), (87, FOOT_Y)), ((47, 54), (38, 54)),
             knees=((0, -1), (0, -1)), elbows=((1, 0), (-1, 0)),
             back=bench(20, 78, 86), held=[on("hand.far", dumbbell)], top=[on("hand.near", dumbbell)]))
    add("pompki", "Pompki", "klatka",
        "Oprzyj dłonie o podłogę nieco szerzej niż barki, ciało trzymaj w jednej linii od głowy po pięty. "
        "Opuść klatkę piersiową prawie do podłogi i wypchnij się do wyprostu rąk. Trenuje mięśnie "
        "piersiowe, tricepsy i mięśnie tułowia.",
        pose((54, 93), 72, ((13, 104), (13, 104)), ((84, FOOT_Y), (82, FOOT_Y)),
             elbows=((-1, 0), (-1, 0))))
    add("przenoszenie-hantla", "Przenoszenie hantla za głowę leżąc", "klatka",
        "Połóż się na ławce i trzymaj oburącz jeden hantel nad klatką piersiową na lekko ugiętych rękach. "
        "Opuść hantel po łuku za głowę, aż poczujesz rozciągnięcie klatki piersiowej i boków tułowia, "
        "a potem wróć nad klatkę. Trenuje mięśnie piersiowe i najszersze grzbietu.",
        pose((70, 83), -90, ((90, FOOT_Y), (87, FOOT_Y)), ((12, 78), (11, 78)),
             knees=((0, -1), (0, -1)), elbows=((0, -1), (0, -1)),
             back=bench(20, 78, 86), top=[on("hand.mid", dumbbell_long, vertical=True)]))

    # ---------------------------------------------------------------- barki
    add("wyciskanie-zolnierskie", "Wyciskanie żołnierskie", "barki",
        "Stań prosto, trzymając sztangę na wysokości obojczyków. Wypchnij ją pionowo nad głowę do pełnego "
        "wyprostu rąk, nie odchylając tułowia, i opuść z powrotem. Trenuje mięśnie naramienne, tricepsy "
        "i mięśnie stabilizujące tułów.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((59, 11), (58, 11)),
             elbows=((1, 0), (1, 0)), held=[on("hand.mid", plate, r=8)]))
    add("wyciskanie-hantli-siedzac", "Wyciskanie hantli siedząc", "barki",
        "Usiądź na ławce z oparciem, trzymając hantle na wysokości barków. Wypchnij je nad głowę, aż ręce "
        "się wyprostują, i powoli opuść. Oparcie stabilizuje plecy, więc pracują głównie mięśnie naramienne "
        "i tricepsy.",
        pose((50, 83), 0, ((78, FOOT_Y), (75, FOOT_Y)), ((56, 26), (46, 26)),
             knees=((1, -1), (1, -1)), elbows=((1, 0), (-1, 0)),
             back=line((42, 88), (42, 48), width=5) + line((42, 88), (64, 88), width=5) +
             line((52, 90), (52, GROUND - 1), width=3),
             held=[on("hand.far", dumbbell)], top=[on("hand.near", dumbbell)]))
    add("unoszenie-bokiem", "Unoszenie hantli bokiem", "barki",
        "Stań prosto z hantlami w opuszczonych rękach, łokcie lekko ugięte. Unieś ręce bokiem do wysokości "
        "barków i powoli je opuść, bez zamachu tułowiem. Trenuje boczną część mięśni naramiennych.",
        pose(STAND_HIP, 0, ((64, FOOT_Y), (48, FOOT_Y)), ((89, 36), (23, 36)),
             knees=((1, 0), (-1, 0)), elbows=((0, 1), (0, 1)), front_view=True,
             top=[on("hand.near", dumbbell_long, dx=2, vertical=True),
                  on("hand.far", dumbbell_long, dx=-2, vertical=True)]))
    add("unoszenie-w-przod", "Unoszenie hantli w przód", "barki",
        "Stań prosto z hantlami przed udami. Unoś ręce na przemian przed siebie do wysokości barków "
        "i powoli je opuszczaj, trzymając tułów nieruchomo. Trenuje przednią część mięśni naramiennych.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((90, 36), (58, 68)),
             held=[on("hand.far", dumbbell)], top=[on("hand.near", dumbbell)]))
    add("podciaganie-wzdluz-tulowia", "Podciąganie sztangi wzdłuż tułowia", "barki",
        "Stań prosto, trzymając sztangę wąskim nachwytem przed udami. Podciągnij ją blisko ciała do wysokości "
        "klatki piersiowej, prowadząc łokcie wysoko nad dłońmi, i powoli opuść. Trenuje mięśnie naramienne "
        "i górną część mięśni czworobocznych.",
        pose(STAND_HIP, 0, ((62, FOOT_Y), (50, FOOT_Y)), ((59, 46), (53, 46)),
             knees=((1, 0), (-1, 0)), elbows=((1, -0.6), (-1, -0.6)), front_view=True,
             held=[on("hand.mid", barbell_front)]))

    # ---------------------------------------------------------------- ramiona
    add("uginanie-sztanga", "Uginanie ramion ze sztangą", "ramiona",
        "Stań prosto, trzymając sztangę podchwytem na szerokość barków. Zegnij ręce w łokciach, unosząc "
        "sztangę do barków, bez odchylania tułowia, i powoli ją opuść. Trenuje bicepsy i mięśnie "
        "przedramion.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((71, 42), (70, 42)),
             elbows=((-0.2, 1), (-0.2, 1)), held=[on("hand.mid", plate)]))
    add("uginanie-mlotkowe", "Uginanie ramion z hantlami chwytem młotkowym", "ramiona",
        "Stań prosto z hantlami trzymanymi chwytem neutralnym, kciukami do przodu. Uginaj ręce w łokciach, "
        "trzymając łokcie przy tułowiu, i powoli je prostuj. Trenuje bicepsy, mięsień ramienny i mięśnie "
        "przedramion.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((71, 41), (57, 68)),
             elbows=((-0.2, 1), (0, 1)),
             held=[on("hand.far", dumbbell_long, vertical=True)], top=[on("hand.near", dumbbell_long, vertical=True)]))
    add("wyciskanie-francuskie", "Wyciskanie francuskie leżąc", "ramiona",
        "Połóż się na ławce i trzymaj sztangę nad klatką piersiową na prostych rękach. Zginając tylko łokcie, "
        "opuść sztangę w stronę czoła, a potem wyprostuj ręce. Trenuje tricepsy.",
        pose((70, 83), -90, ((90, FOOT_Y), (87, FOOT_Y)), ((31, 66), (30, 66)),
             knees=((0, -1), (0, -1)), elbows=((0.2, -1), (0.2, -1)),
             back=bench(20, 78, 86), held=[on("hand.mid", plate, r=7)]))
    add("prostowanie-na-wyciagu", "Prostowanie ramion na wyciągu górnym", "ramiona",
        "Stań przodem do wyciągu i chwyć drążek lub linkę na wysokości klatki piersiowej. Trzymając łokcie "
        "przy tułowiu, prostuj ręce w dół do pełnego wyprostu i powoli wróć. Trenuje tricepsy.",
        pose(STAND_HIP, 8, ((58, FOOT_Y), (56, FOOT_Y)), ((70, 67), (69, 67)),
             elbows=((-0.3, 1), (-0.3, 1)), back=cable((86, 14), (70, 67))))
    add("prostowanie-zza-glowy", "Prostowanie ramion z hantlem zza głowy", "ramiona",
        "Chwyć oburącz jeden hantel i unieś go nad głowę. Zginając łokcie, opuść hantel za głowę, trzymając "
        "ramiona blisko uszu, i wyprostuj ręce. Trenuje tricepsy, zwłaszcza ich długą głowę.",
        pose(STAND_HIP, 0, ((58, FOOT_Y), (56, FOOT_Y)), ((43, 31), (42, 31)),
             elbows=((0.5, -1), (0.5, -1)), top=[on("hand.mid", dumbbell_long, vertical=True)]))

    # ---------------------------------------------------------------- brzuch
    add("brzuszki", "Brzuszki", "brzuch",
        "Połóż się na plecach, ugnij nogi i oprzyj stopy o podłogę. Oderwij łopatki od podłogi, napinając "
        "mięśnie brzucha, i powoli wróć, nie ciągnąc głowy rękami. Trenuje mięsień prosty brzucha.",
        pose((64, 103), -62, ((88, FOOT_Y), (85, FOOT_Y)), ((31, 80), (30, 80)),
             knees=((0, -1), (0, -1)), elbows=((1, -1), (1, -1))))
    add("deska", "Deska", "brzuch",
        "Oprzyj się na przedramionach i palcach stóp, ciało trzymaj w jednej prostej linii. Napnij brzuch "
        "i pośladki, nie unoś ani nie opuszczaj bioder, i wytrzymaj w tej pozycji określony czas. "
        "Wzmacnia mięśnie brzucha i całego tułowia.",
        pose((56, 94), 74, ((13, 104), (13, 104)), ((101, 104), (99, 104)),
             elbows=((-0.2, 1), (-0.2, 1))))
    add("deska-bokiem", "Deska bokiem", "brzuch",
        "Połóż się na boku i oprzyj na przedramieniu, łokieć trzymaj pod barkiem. Unieś biodra, aż ciało "
        "utworzy prostą linię, i wytrzymaj w tej pozycji, a potem zmień stronę. Trenuje mięśnie skośne "
        "brzucha i mięśnie stabilizujące tułów.",
        pose((56, 94), 74, ((13, 104), (13, 103)), ((101, 104), (84, 50)),
             elbows=((-0.2, 1), (0, -1)), front_view=True))
    add("unoszenie-nog-w-zwisie", "Unoszenie nóg w zwisie na drążku", "brzuch",
        "Zawiśnij na drążku na prostych rękach. Unieś proste lub lekko ugięte nogi co najmniej do poziomu, "
        "bez bujania się, i powoli je opuść. Trenuje mięśnie brzucha, zwłaszcza jego dolną część, oraz "
        "zginacze bioder.",
        pose((58, 72), 0, ((102, 70), (100, 71)), ((68, 11), (67, 11)),
             head_tilt=-30, back=pullup_bar(24, 96, 10)))
    add("rosyjskie-skrety", "Rosyjskie skręty z obciążeniem", "brzuch",
        "Usiądź na podłodze z ugiętymi nogami, odchyl tułów do tyłu i unieś stopy. Trzymając talerz lub "
        "hantel przed sobą, skręcaj tułów na przemian w prawo i w lewo. Trenuje mięśnie skośne brzucha.",
        pose((58, 103), -42, ((86, 92), (84, 93)), ((54, 82), (53, 82)),
             knees=((0, -1), (0, -1)), elbows=((0, 1), (0, 1)), held=[on("hand.mid", plate, r=7)]))
    add("sklony-boczne", "Skłony boczne z hantlem", "brzuch",
        "Stań prosto z hantlem w jednej ręce, drugą dłoń połóż na biodrze. Pochyl tułów w bok w stronę hantla, "
        "a następnie wróć do pionu, napinając mięśnie przeciwnej strony. Trenuje mięśnie skośne brzucha.",
        pose(STAND_HIP, 16, ((64, FOOT_Y), (48, FOOT_Y)), ((78, 68), (50, 62)),
             knees=((1, 0), (-1, 0)), elbows=((1, 0), (-1, 0)), front_view=True,
             top=[on("hand.near", dumbbell_long, vertical=True)]))
    add("rolowanie-kolka", "Rolowanie kółka do ćwiczeń brzucha", "brzuch",
        "Uklęknij i chwyć kółko oparte o podłogę przed kolanami. Powoli przetaczaj je do przodu, prostując "
        "ciało tak daleko, jak pozwala napięty brzuch, i przyciągnij z powrotem do kolan. Intensywnie "
        "trenuje mięśnie brzucha i tułowia.",
        pose((46, 90), 75, ((20, 104), (22, 104)), ((100, 104), (99, 104)),
             knees=((0.3, 1), (0.3, 1)), held=[on("hand.mid", wheel)]))
    return ex


def render(e):
    p = e["pose"]
    kw = dict(p["kw"])
    front_view = kw.pop("front_view", False)
    fig, ends = figure(p["hip"], p["torso"], p["feet"], p["hands"], front=front_view, **kw)

    def props(items):
        out = []
        for item in items:
            out += item(ends) if callable(item) else [item]
        return out
    return svg(e["nazwa"], props(p["back"]), fig, props(p["held"]), props(p["top"]))


def sql_text(s):
    return "'" + s.replace("\\", "\\\\").replace("'", "''") + "'"


def seed(ex):
    rows = ",\n".join(
        f"({sql_text(e['nazwa'])}, {sql_text(e['rodzaj'])}, {sql_text('/static/cwiczenia/' + e['slug'] + '.svg')},\n"
        f" {sql_text(e['opis'])})" for e in ex)
    return f"""-- The shared exercise catalogue, owned by account 1.  Written by
-- tools/cwiczenia.py; run it again after changing the list there.
-- Safe to run again: an exercise that account 1 already has under the same
-- name is not added twice, and nothing stored is changed or removed.
SET NAMES utf8mb4;

CREATE TEMPORARY TABLE wspolne_cwiczenia (
    nazwa VARCHAR(255) NOT NULL,
    rodzaj VARCHAR(255) NOT NULL,
    zdjecie VARCHAR(2048) NOT NULL,
    opis TEXT NOT NULL
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

INSERT INTO wspolne_cwiczenia (nazwa, rodzaj, zdjecie, opis) VALUES
{rows};

INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
SELECT w.nazwa, w.opis, w.rodzaj, w.zdjecie, 1
FROM wspolne_cwiczenia AS w
WHERE NOT EXISTS (SELECT 1 FROM cwiczenie AS c WHERE c.nazwa = w.nazwa AND c.uzytkownik = 1);

DROP TEMPORARY TABLE wspolne_cwiczenia;
"""


def main():
    ex = exercises()
    slugs = [e["slug"] for e in ex]
    assert len(set(slugs)) == len(slugs), "duplicate picture name"
    assert len({e["nazwa"].lower() for e in ex}) == len(ex), "duplicate exercise name"
    out = os.path.join(ROOT, "static", "cwiczenia")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.endswith(".svg") and name[:-4] not in slugs:
            os.remove(os.path.join(out, name))
    for e in ex:
        with open(os.path.join(out, e["slug"] + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(render(e))
    with open(os.path.join(ROOT, "db", "seed_cwiczenia.sql"), "w", encoding="utf-8", newline="\n") as f:
        f.write(seed(ex))
    print(f"{len(ex)} exercises")


if __name__ == "__main__":
    main()
