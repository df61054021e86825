# Log-log plot of the time per call against n: a rank-one term added to a
# full n-by-n SVD by sorvenat_svd_update's computation, and the recompute
# by BDCSVD, from sorvenat-svd-bench --plot-data.
#   gnuplot -e "data='FILE'; out='PNG'" bench/svd_performance.gp
set terminal pngcairo size 900,600 font ",11"
set output out
set logscale xy
set termoption noenhanced
set format y "1e%L"
set xlabel "n"
set ylabel "time per call (s)"
set key top left
set grid xtics ytics mxtics mytics
set title "A + a b' from the SVD of A (full, n-by-n): the update against recomputing"
plot data using 1:2 with linespoints lw 2 pt 4 title "recompute (BDCSVD, full U and V)", \
     data using 1:3 with linespoints lw 2 pt 5 title "svd_update, fresh arrays", \
     data using 1:4 with linespoints lw 2 pt 7 title "svd_update, arrays kept from the call before"
