#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# demo-station.sh BIN DEMO PORT [STATION ARGS...]: runs the demo station from the built programs
# in BIN against four simulated cameras, which is what scripts/run.sh does after building.
#
# DEMO becomes a station folder of its own (the station keeps its data beside its program),
# configured on first use for four simulated cameras on 127.0.0.1 ports PORT to PORT+3, shown in
# layout 4 with motion detection on. An existing demo configuration is kept, so what the
# operator changed survives a rerun. The simulator runs while the station does; closing the
# station (or ending this script) ends it.
set -euo pipefail
bin="$1"
demo="$2"
port="$3"
shift 3

mkdir -p "$demo/etc"
cp -f "$bin/varnex" "$bin/libtavlin.so" "$demo/"
cp -f "$bin/etc/lang_str.ini" "$demo/etc/"
if [ -d "$bin/image" ]; then
    rm -rf "$demo/image"
    cp -r "$bin/image" "$demo/image"
fi

config="$demo/etc/config.dat"
if [ ! -f "$config" ]; then
    (
        umask 077
        {
            printf '[App]\r\nNAME=Varnex\r\nVER=1.0.0\r\nVIEWER_LAYOUT=4\r\nPANEL_LAYOUT=default\r\n'
            printf 'FREE_SPACE_ALERT_PERCENT=0\r\nFREE_SPACE_ALERT_SIZE=100\r\nMAX_NUM_OF_EVENT=100\r\n'
            printf 'CONTINUOUS_RECORDING=0\r\n'
            for n in 1 2 3 4; do
                printf '[Camera%d]\r\nIP=127.0.0.1\r\nPORT=%d\r\nLOGIN_ID=admin\r\nPASSWORD=admin\r\n' \
                    "$n" $((port + n - 1))
                printf 'VIDEO_FRAME_RATE=30\r\nVIDEO_NUMBER_OF_FRAME=500\r\n'
                printf 'AUTO_RECORDING=0\r\nMOTION_DETECTION=1\r\nSCHEDULE=\r\n'
            done
        } > "$config"
    )
fi

# The viewers print each camera's name themselves, so the simulator prints none into its
# pictures.
"$bin/varnex-sim" --cameras 4 --base-port "$port" --motion-period 20000 --motion --no-text \
    >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT

"$demo/varnex" "$@"
