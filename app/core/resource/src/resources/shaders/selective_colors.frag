// Selective colours: shifts the cyan, magenta, yellow and black content of
// nine colour families (reds, yellows, greens, cyans, blues, magentas,
// whites, neutrals, blacks). Each family's share of a pixel weights its
// adjustment; relative mode scales the shift by the amount already present.
uniform sampler2D image;
uniform mediump vec4 adjust[9];   // c, m, y, k in -1 .. 1 per family
uniform bool relative;
varying highp vec2 vTexCoord;

mediump float hueShare(mediump vec3 c, int family)
{
    mediump float maxc = max(c.r, max(c.g, c.b));
    mediump float minc = min(c.r, min(c.g, c.b));
    mediump float mid = c.r + c.g + c.b - maxc - minc;
    if (family == 0) return c.r == maxc ? maxc - mid : 0.0;                       // reds
    if (family == 1) return c.b == minc ? mid - minc : 0.0;                       // yellows
    if (family == 2) return c.g == maxc ? maxc - mid : 0.0;                       // greens
    if (family == 3) return c.r == minc ? mid - minc : 0.0;                       // cyans
    if (family == 4) return c.b == maxc ? maxc - mid : 0.0;                       // blues
    if (family == 5) return c.g == minc ? mid - minc : 0.0;                       // magentas
    if (family == 6) return clamp((minc - 0.5) * 2.0, 0.0, 1.0);                  // whites
    if (family == 7) return 1.0 - abs(maxc - 0.5) - abs(minc - 0.5);              // neutrals
    return clamp((0.5 - maxc) * 2.0, 0.0, 1.0);                                   // blacks
}

void main()
{
    mediump vec4 pixel = texture2D(image, vTexCoord);
    mediump vec3 cmy = vec3(1.0) - pixel.rgb;
    for (int family = 0; family < 9; ++family) {
        mediump float share = hueShare(pixel.rgb, family);
        mediump vec4 a = adjust[family];
        mediump vec3 shift = a.xyz + vec3(a.w);
        if (relative)
            shift *= cmy;
        cmy = clamp(cmy + shift * share, 0.0, 1.0);
    }
    gl_FragColor = vec4(vec3(1.0) - cmy, pixel.a);
}
